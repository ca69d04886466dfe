#include "gridora/ui/tiled_sprite.h"

#include "engine2d/media/Texture.h"

namespace gridora {

using engine2d::SpriteFrame;

TiledSprite::TiledSprite() = default;
TiledSprite::~TiledSprite() = default;

TiledSprite* TiledSprite::create(const std::vector<std::string>& filenames) {
    auto* sprite = new TiledSprite();
    for (const std::string& name : filenames) {
        engine2d::Texture* texture = engine2d::TextureCache::getInstance()->addImage(name);
        if (texture != nullptr) {
            sprite->addFrame(SpriteFrame::createWithTexture(
                texture, engine2d::Rect(0, 0, static_cast<float>(texture->getPixelsWide()),
                                        static_cast<float>(texture->getPixelsHigh()))));
        }
    }
    sprite->setTileIndex(0);
    return engine2d::autoreleased(sprite, true);
}

void TiledSprite::addFrame(SpriteFrame* frame) {
    if (frame == nullptr) {
        return;
    }
    frames_.emplace_back(frame);
    ++frameCount_;
}

void TiledSprite::setTileIndex(int index) {
    if (frameCount_ == 0) {
        return;
    }
    if (index < 0 || index >= frameCount_) {
        index = 0;
    }
    tileIndex_ = index;
    setSpriteFrame(frames_[static_cast<std::size_t>(index)].get());
}

}  // namespace gridora
