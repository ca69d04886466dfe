#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine2d/base/RefPtr.h"
#include "engine2d/media/TextRenderer.h"
#include "engine2d/scene/Node.h"

namespace engine2d {

class Texture;

enum class TextVAlignment { Top, Center, Bottom };

// Text, anchored at its centre and tinted by its colour, drawn either with system fonts (see
// TextRenderer: any script, wrapping at a width) or with a bitmap font in the BMFont text format
// (its page pictures next to the .fnt file). The content size is the text's size, or the
// dimensions when they are set; it is known as soon as the text is set.
class Label : public Node {
public:
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName,
                                       float fontSize, const Size& dimensions = Size(),
                                       TextHAlignment hAlignment = TextHAlignment::Left,
                                       TextVAlignment vAlignment = TextVAlignment::Top);
    // Null when the font file or one of its pictures is missing or unusable. Lines break at
    // "\n" only and align within the widest line (or the dimensions' width).
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::Left);
    ~Label() override;

    // The language of system-font texts, which picks the Chinese, Japanese or Korean forms of
    // shared characters; set once from the device language.
    static void setDefaultLanguage(const std::string& language);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    // A width of 0 does not wrap; a height of 0 fits the text.
    void setDimensions(float width, float height);
    void setWidth(float width) { setDimensions(width, dimensions_.height); }
    const Size& getDimensions() const { return dimensions_; }
    void setAlignment(TextHAlignment hAlignment);
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
    void setVerticalAlignment(TextVAlignment vAlignment);

    void setSystemFontSize(float size);
    float getSystemFontSize() const { return fontSize_; }
    void setSystemFontName(const std::string& name);
    // Multiplied with the node colour and opacity.
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }

    bool isBMFont() const { return bmFont_ != nullptr; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

    struct FontData;  // a parsed bitmap font with its pictures

private:
    struct Glyph {
        std::size_t page;
        Rect source;
        Rect local;
    };
    Label();
    void relayout();
    void layoutSystemFont();
    void layoutBMFont();

    std::string text_;
    std::string fontName_;
    float fontSize_ = 12;
    Size dimensions_;
    TextHAlignment hAlignment_ = TextHAlignment::Left;
    TextVAlignment vAlignment_ = TextVAlignment::Top;
    Color4B textColor_ = Color4B::WHITE;

    RefPtr<Texture> textTexture_;  // system font: the drawn text
    Rect textRect_;                // where it sits in the content box

    const FontData* bmFont_ = nullptr;  // bitmap font, shared by every label that uses it
    std::vector<RefPtr<Texture>> pages_;
    std::vector<Glyph> glyphs_;
};

}  // namespace engine2d
