#include "engine2d/scene/Scale9Sprite.h"

#include <algorithm>

#include "engine2d/media/Texture.h"
#include "engine2d/render/Renderer.h"

namespace engine2d {

namespace {

// Edges of three slices along one axis: the fixed ends keep their size and share the space
// evenly when it is smaller than both together.
struct Slices {
    float source[4];
    float target[4];
};

Slices slice(float pictureLength, float capStart, float capLength, float targetLength) {
    float start = std::clamp(capStart, 0.0f, pictureLength);
    float end = std::clamp(capStart + capLength, start, pictureLength);
    float head = start;
    float tail = pictureLength - end;
    float fixed = head + tail;
    float shrink = fixed > targetLength && fixed > 0 ? targetLength / fixed : 1.0f;
    return Slices{{0, start, end, pictureLength},
                  {0, head * shrink, targetLength - tail * shrink, targetLength}};
}

}  // namespace

Scale9Sprite::Scale9Sprite() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Scale9Sprite::~Scale9Sprite() = default;

Scale9Sprite* Scale9Sprite::create(const std::string& filename, const Rect& capInsets) {
    Texture* texture = TextureCache::getInstance()->addImage(filename);
    auto* sprite = new Scale9Sprite();
    if (texture != nullptr) {
        sprite->texture_ = texture;
        sprite->capInsets_ = capInsets;
        sprite->setContentSize(texture->getContentSize());
    }
    return autoreleased(sprite, texture != nullptr);
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    if (capInsets != capInsets_) {
        capInsets_ = capInsets;
        markDrawnStateChanged();
    }
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    Texture::collectReleased(renderer);
    const Size& size = getContentSize();
    const Slices columns = slice(static_cast<float>(texture_->getPixelsWide()), capInsets_.origin.x,
                                 capInsets_.size.width, size.width);
    const Slices rows = slice(static_cast<float>(texture_->getPixelsHigh()), capInsets_.origin.y,
                              capInsets_.size.height, size.height);
    QuadCommand quad;
    quad.texture = texture_->handleFor(renderer);
    if (!quad.texture) {
        return;
    }
    quad.transform = nodeToWorld;
    quad.color = Color4B(getDisplayedColor(), getDisplayedOpacity());
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            float sw = columns.source[col + 1] - columns.source[col];
            float sh = rows.source[row + 1] - rows.source[row];
            float tw = columns.target[col + 1] - columns.target[col];
            float th = rows.target[row + 1] - rows.target[row];
            if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0) {
                continue;
            }
            quad.source = Rect(columns.source[col], rows.source[row], sw, sh);
            // Picture rows run down from the top; local y runs up.
            quad.local = Rect(columns.target[col], size.height - rows.target[row + 1], tw, th);
            renderer.drawQuad(quad);
        }
    }
}

}  // namespace engine2d
