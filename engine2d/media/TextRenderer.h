#pragma once

#include <memory>
#include <string>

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

// Lays out and draws text with system fonts: each run of a script gets a font that covers it
// (Hangul, kana, Han, Thai, Devanagari, Cyrillic ...) and is shaped for that script; lines break
// at "\n", and at spaces (or between characters of scripts written without spaces) to fit the
// width. The result is white on transparent, to be tinted when drawn. Main thread only.
class TextRenderer {
public:
    static TextRenderer& shared();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // An image at least one line high, also for empty text.
    Image render(const std::string& utf8, const TextStyle& style);

private:
    TextRenderer();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine2d
