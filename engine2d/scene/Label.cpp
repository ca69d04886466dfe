#include "engine2d/scene/Label.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "engine2d/base/Utf8.h"
#include "engine2d/media/BMFont.h"
#include "engine2d/media/SystemFonts.h"
#include "engine2d/media/Texture.h"
#include "engine2d/platform/FileUtils.h"
#include "engine2d/render/Renderer.h"

namespace engine2d {

struct Label::FontData {
    BMFont font;
    std::string folder;  // of the .fnt file, where its pictures are
};

namespace {

std::string& defaultLanguage() {
    static std::string language;
    return language;
}

// Parsed bitmap fonts by resolved path, shared by their labels; never freed. Their pictures are
// in the TextureCache like any other.
std::unordered_map<std::string, std::unique_ptr<Label::FontData>>& fontCache() {
    static auto* cache = new std::unordered_map<std::string, std::unique_ptr<Label::FontData>>();
    return *cache;
}

}  // namespace

Label::Label() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Label::~Label() = default;

void Label::setDefaultLanguage(const std::string& language) {
    defaultLanguage() = language;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName,
                                   float fontSize, const Size& dimensions,
                                   TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = new Label();
    label->text_ = text;
    label->fontName_ = fontName;
    label->fontSize_ = fontSize;
    label->dimensions_ = dimensions;
    label->hAlignment_ = hAlignment;
    label->vAlignment_ = vAlignment;
    label->relayout();
    return autoreleased(label, true);
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text,
                               TextHAlignment hAlignment) {
    std::string path = FileUtils::getInstance()->fullPathForFilename(fntFile);
    if (path.empty()) {
        return nullptr;
    }
    auto& cache = fontCache();
    auto it = cache.find(path);
    if (it == cache.end()) {
        auto data = std::make_unique<FontData>();
        data->font = BMFont::parse(FileUtils::getInstance()->getStringFromFile(path));
        data->folder = path.substr(0, path.rfind('/') + 1);
        it = cache.emplace(path, std::move(data)).first;
    }
    const FontData& data = *it->second;
    if (data.font.empty()) {
        return nullptr;
    }
    std::vector<RefPtr<Texture>> pages;
    for (const std::string& page : data.font.pages) {
        Texture* texture = TextureCache::getInstance()->addImage(data.folder + page);
        if (texture == nullptr) {
            return nullptr;
        }
        pages.emplace_back(texture);
    }
    auto* label = new Label();
    label->bmFont_ = &data;
    label->pages_ = std::move(pages);
    label->text_ = text;
    label->hAlignment_ = hAlignment;
    label->relayout();
    return autoreleased(label, true);
}

void Label::setString(const std::string& text) {
    if (text != text_) {
        text_ = text;
        relayout();
    }
}

void Label::setDimensions(float width, float height) {
    dimensions_ = Size(width, height);
    relayout();
}

void Label::setAlignment(TextHAlignment hAlignment) {
    hAlignment_ = hAlignment;
    relayout();
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    hAlignment_ = hAlignment;
    vAlignment_ = vAlignment;
    relayout();
}

void Label::setVerticalAlignment(TextVAlignment vAlignment) {
    vAlignment_ = vAlignment;
    relayout();
}

void Label::setSystemFontSize(float size) {
    fontSize_ = size;
    relayout();
}

void Label::setSystemFontName(const std::string& name) {
    fontName_ = name;
    relayout();
}

void Label::setTextColor(const Color4B& color) {
    if (color != textColor_) {
        textColor_ = color;
        markDrawnStateChanged();
    }
}

void Label::relayout() {
    markDrawnStateChanged();
    if (bmFont_ != nullptr) {
        layoutBMFont();
    } else {
        layoutSystemFont();
    }
}

void Label::layoutSystemFont() {
    TextStyle style;
    style.fontName = fontName_;
    style.fontSize = fontSize_;
    style.width = dimensions_.width;
    style.align = hAlignment_;
    style.language = defaultLanguage();
    textTexture_ = Texture::createWithImage(TextRenderer::shared().render(text_, style));
    Size textSize = textTexture_ ? textTexture_->getContentSize() : Size();
    Size box(dimensions_.width > 0 ? dimensions_.width : textSize.width,
             dimensions_.height > 0 ? dimensions_.height : textSize.height);
    float y = vAlignment_ == TextVAlignment::Top      ? box.height - textSize.height
              : vAlignment_ == TextVAlignment::Center ? (box.height - textSize.height) / 2
                                                      : 0;
    textRect_ = Rect(Vec2(0, y), textSize);
    setContentSize(box);
}

void Label::layoutBMFont() {
    const BMFont& font = bmFont_->font;
    std::vector<char32_t> text = decodeUtf8(text_);

    // Pen positions per line; characters the font lacks are left out.
    struct Placed {
        const BMFont::Glyph* glyph;
        float x;
    };
    std::vector<std::vector<Placed>> lines(1);
    std::vector<float> widths(1, 0);
    char32_t previous = 0;
    for (char32_t c : text) {
        if (c == U'\n') {
            lines.emplace_back();
            widths.push_back(0);
            previous = 0;
            continue;
        }
        auto g = font.glyphs.find(c);
        if (g == font.glyphs.end()) {
            continue;
        }
        float x = widths.back() + static_cast<float>(font.kerning(previous, c));
        lines.back().push_back({&g->second, x});
        widths.back() = x + static_cast<float>(g->second.xAdvance);
        previous = c;
    }

    const float lineHeight = static_cast<float>(font.lineHeight);
    Size box(*std::max_element(widths.begin(), widths.end()),
             lineHeight * static_cast<float>(lines.size()));
    if (dimensions_.width > box.width) {
        box.width = dimensions_.width;
    }
    glyphs_.clear();
    for (size_t li = 0; li < lines.size(); ++li) {
        float offset = hAlignment_ == TextHAlignment::Left     ? 0
                       : hAlignment_ == TextHAlignment::Center ? (box.width - widths[li]) / 2
                                                               : box.width - widths[li];
        float lineTop = box.height - lineHeight * static_cast<float>(li);
        for (const Placed& p : lines[li]) {
            const BMFont::Glyph& g = *p.glyph;
            if (g.width == 0 || g.height == 0) {
                continue;
            }
            float top = lineTop - static_cast<float>(g.yOffset);
            Rect source(static_cast<float>(g.x), static_cast<float>(g.y),
                        static_cast<float>(g.width), static_cast<float>(g.height));
            Rect local(offset + p.x + static_cast<float>(g.xOffset),
                       top - static_cast<float>(g.height), static_cast<float>(g.width),
                       static_cast<float>(g.height));
            glyphs_.push_back({static_cast<size_t>(g.page), source, local});
        }
    }
    setContentSize(box);
}

void Label::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    Texture::collectReleased(renderer);
    const Color3B& tint = getDisplayedColor();
    Color4B color(static_cast<uint8_t>(tint.r * textColor_.r / 255),
                  static_cast<uint8_t>(tint.g * textColor_.g / 255),
                  static_cast<uint8_t>(tint.b * textColor_.b / 255),
                  static_cast<uint8_t>(getDisplayedOpacity() * textColor_.a / 255));
    QuadCommand quad;
    quad.transform = nodeToWorld;
    quad.color = color;
    if (bmFont_ == nullptr) {
        if (!textTexture_) {
            return;
        }
        quad.texture = textTexture_->handleFor(renderer);
        if (!quad.texture) {
            return;
        }
        quad.source = Rect(0, 0, static_cast<float>(textTexture_->getPixelsWide()),
                           static_cast<float>(textTexture_->getPixelsHigh()));
        quad.local = textRect_;
        renderer.drawQuad(quad);
        return;
    }
    for (const Glyph& glyph : glyphs_) {
        quad.texture = pages_[glyph.page]->handleFor(renderer);
        if (!quad.texture) {
            return;
        }
        quad.source = glyph.source;
        quad.local = glyph.local;
        renderer.drawQuad(quad);
    }
}

}  // namespace engine2d
