#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine2d {

// A bitmap font in the BMFont text format: "common", "page", "char" and "kerning" lines of
// key=value fields. Glyph rectangles are in pixels of their page picture, y from the top.
struct BMFont {
    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0;
        int xOffset = 0, yOffset = 0, xAdvance = 0;
        int page = 0;
    };

    int lineHeight = 0;
    int base = 0;
    std::vector<std::string> pages;  // picture file names, relative to the .fnt file
    std::unordered_map<char32_t, Glyph> glyphs;
    std::map<std::pair<char32_t, char32_t>, int> kernings;

    // A font with no line height, no page or no glyph is unusable and parses as empty.
    bool empty() const { return lineHeight <= 0 || pages.empty() || glyphs.empty(); }
    int kerning(char32_t first, char32_t second) const;

    // Lines that do not parse or are out of range are dropped; the rest of the font is kept.
    static BMFont parse(std::string_view text);
};

}  // namespace engine2d
