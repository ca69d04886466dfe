#include "engine2d/scene/SpriteFrame.h"

#include "engine2d/media/Texture.h"

namespace engine2d {

SpriteFrame::SpriteFrame() = default;
SpriteFrame::~SpriteFrame() = default;

SpriteFrame* SpriteFrame::create(const std::string& filename) {
    Texture* texture = TextureCache::getInstance()->addImage(filename);
    if (texture == nullptr) {
        return nullptr;
    }
    return createWithTexture(texture, Rect(0, 0, static_cast<float>(texture->getPixelsWide()),
                                           static_cast<float>(texture->getPixelsHigh())));
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    Texture* texture = TextureCache::getInstance()->addImage(filename);
    return texture == nullptr ? nullptr : createWithTexture(texture, rect);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture* texture, const Rect& rect) {
    auto* frame = new SpriteFrame();
    frame->texture_ = texture;
    frame->rect_ = rect;
    return autoreleased(frame, texture != nullptr);
}

Size SpriteFrame::getOriginalSize() const {
    if (!texture_ || texture_->getPixelsWide() == 0) {
        return rect_.size;
    }
    float pointsPerPixel =
        texture_->getContentSize().width / static_cast<float>(texture_->getPixelsWide());
    return rect_.size * pointsPerPixel;
}

}  // namespace engine2d
