#include "engine2d/media/BMFont.h"

#include <charconv>

namespace engine2d {

namespace {

// Far beyond any real font; keeps hostile files from asking for huge pages or glyph tables.
constexpr int kMaxCoordinate = 16384;
constexpr int kMaxPages = 64;
constexpr size_t kMaxGlyphs = 65536;

// The key=value fields of one line; values may be quoted.
class Fields {
public:
    explicit Fields(std::string_view line) : line_(line) {}

    std::string_view text(std::string_view key) const {
        size_t pos = 0;
        while (pos < line_.size()) {
            size_t eq = line_.find('=', pos);
            if (eq == std::string_view::npos) {
                break;
            }
            size_t keyStart = line_.rfind(' ', eq);
            keyStart = keyStart == std::string_view::npos || keyStart < pos ? pos : keyStart + 1;
            std::string_view name = line_.substr(keyStart, eq - keyStart);
            size_t valueStart = eq + 1;
            size_t valueEnd;
            std::string_view value;
            if (valueStart < line_.size() && line_[valueStart] == '"') {
                valueEnd = line_.find('"', valueStart + 1);
                if (valueEnd == std::string_view::npos) {
                    valueEnd = line_.size();
                }
                value = line_.substr(valueStart + 1, valueEnd - valueStart - 1);
                ++valueEnd;
            } else {
                valueEnd = line_.find(' ', valueStart);
                if (valueEnd == std::string_view::npos) {
                    valueEnd = line_.size();
                }
                value = line_.substr(valueStart, valueEnd - valueStart);
            }
            if (name == key) {
                return value;
            }
            pos = valueEnd;
        }
        return {};
    }

    bool number(std::string_view key, int& out, int low, int high) const {
        std::string_view value = text(key);
        int v = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        if (value.empty() || ec != std::errc() || end != value.data() + value.size() || v < low ||
            v > high) {
            return false;
        }
        out = v;
        return true;
    }

private:
    std::string_view line_;
};

bool isSafePageName(std::string_view name) {
    return !name.empty() && name.front() != '/' && name.find("..") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

void parseChar(const Fields& f, BMFont& font) {
    int id = 0;
    BMFont::Glyph g;
    constexpr int M = kMaxCoordinate;
    if (font.glyphs.size() >= kMaxGlyphs || !f.number("id", id, 0, 0x10FFFF) ||
        !f.number("x", g.x, 0, M) || !f.number("y", g.y, 0, M) ||
        !f.number("width", g.width, 0, M) || !f.number("height", g.height, 0, M) ||
        !f.number("xoffset", g.xOffset, -M, M) || !f.number("yoffset", g.yOffset, -M, M) ||
        !f.number("xadvance", g.xAdvance, -M, M)) {
        return;
    }
    f.number("page", g.page, 0, kMaxPages - 1);
    font.glyphs[static_cast<char32_t>(id)] = g;
}

}  // namespace

int BMFont::kerning(char32_t first, char32_t second) const {
    auto it = kernings.find({first, second});
    return it == kernings.end() ? 0 : it->second;
}

BMFont BMFont::parse(std::string_view text) {
    BMFont font;
    std::vector<std::string> pagesById;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        std::string_view tag = line.substr(0, line.find(' '));
        Fields f(line);
        if (tag == "common") {
            f.number("lineHeight", font.lineHeight, 1, kMaxCoordinate);
            f.number("base", font.base, 0, kMaxCoordinate);
        } else if (tag == "page") {
            int id = 0;
            std::string_view file = f.text("file");
            if (f.number("id", id, 0, kMaxPages - 1) && isSafePageName(file)) {
                if (pagesById.size() <= static_cast<size_t>(id)) {
                    pagesById.resize(static_cast<size_t>(id) + 1);
                }
                pagesById[static_cast<size_t>(id)] = std::string(file);
            }
        } else if (tag == "char") {
            parseChar(f, font);
        } else if (tag == "kerning") {
            int first = 0, second = 0, amount = 0;
            if (font.kernings.size() < kMaxGlyphs && f.number("first", first, 0, 0x10FFFF) &&
                f.number("second", second, 0, 0x10FFFF) &&
                f.number("amount", amount, -kMaxCoordinate, kMaxCoordinate)) {
                font.kernings[{static_cast<char32_t>(first), static_cast<char32_t>(second)}] =
                    amount;
            }
        }
    }
    // Pages must be numbered from 0 without gaps; glyphs on a missing page are dropped.
    for (std::string& page : pagesById) {
        if (page.empty()) {
            break;
        }
        font.pages.push_back(std::move(page));
    }
    std::erase_if(font.glyphs, [&](const auto& entry) {
        return static_cast<size_t>(entry.second.page) >= font.pages.size();
    });
    if (font.empty()) {
        return {};
    }
    return font;
}

}  // namespace engine2d
