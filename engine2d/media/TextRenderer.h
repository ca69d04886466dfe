#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine2d/media/Image.h"

namespace engine2d {

enum class TextHAlignment { Left, Center, Right };

struct TextStyle {
    std::string fontName;  // a preferred font family; "" for the system's sans-serif
    float fontSize = 12.0f;
    float width = 0.0f;  // lines wrap at this width, and align within it; 0 for no wrapping
    TextHAlignment align = TextHAlignment::Left;
    std::string language;  // the text's language ("ja", "zh_TW" ...), for the forms of Han
};

// How a text falls into lines at a style: what render() draws, for the checks of what fits.
struct TextLayout {
    struct Line {
        std::string text;  // without the spaces it ends in
        int width = 0;
        bool cut = false;  // broken inside a word that alone is wider than the line
    };
    std::vector<Line> lines;
    int lineHeight = 0;
    int width = 0;  // of the image: the wrapping width, else the widest line
    int height = 0;
    std::vector<char32_t> missing;  // characters no installed font has a glyph for, in order
};

// Lays out and draws text with system fonts: each run of a script gets a font that covers it
// (Hangul, kana, Han, Thai, Devanagari, Cyrillic ...) and is shaped for that script; lines break
// at "\n", and to fit the width where the language's rules allow (ICU: at spaces, between Han
// and kana characters except before closing punctuation, at Thai words found with a
// dictionary), inside a word only when it alone is wider than the line. The result is white on
// transparent, to be tinted when drawn. Main thread only.
class TextRenderer {
public:
    static TextRenderer& shared();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // An image at least one line high, also for empty text.
    Image render(const std::string& utf8, const TextStyle& style);
    TextLayout layout(const std::string& utf8, const TextStyle& style);

private:
    TextRenderer();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine2d
