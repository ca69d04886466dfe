#include "engine2d/scene/Sprite.h"

#include "engine2d/media/Texture.h"
#include "engine2d/render/Renderer.h"
#include "engine2d/scene/SpriteFrameCache.h"

namespace engine2d {

namespace {

Rect wholePicture(const Texture* texture) {
    return Rect(0, 0, static_cast<float>(texture->getPixelsWide()),
                static_cast<float>(texture->getPixelsHigh()));
}

}  // namespace

Sprite::Sprite() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Sprite::~Sprite() = default;

Sprite* Sprite::create() {
    return autoreleased(new Sprite(), true);
}

Sprite* Sprite::create(const std::string& filename) {
    Texture* texture = TextureCache::getInstance()->addImage(filename);
    return texture == nullptr ? nullptr : createWithTexture(texture);
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    Texture* texture = TextureCache::getInstance()->addImage(filename);
    return texture == nullptr ? nullptr : createWithTexture(texture, rect);
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    return texture == nullptr ? nullptr : createWithTexture(texture, wholePicture(texture));
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect) {
    auto* sprite = new Sprite();
    return autoreleased(sprite, sprite->initWithTexture(texture, rect));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (frame == nullptr) {
        return nullptr;
    }
    auto* sprite = new Sprite();
    sprite->setSpriteFrame(frame);
    return autoreleased(sprite, true);
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect) {
    if (texture == nullptr) {
        return false;
    }
    texture_ = texture;
    setTextureRect(rect);
    return true;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    SpriteBase::setSpriteFrame(frame);
    if (frame != nullptr && frame->getTexture() != nullptr) {
        setTexturePicture(frame->getTexture());
        setTextureRect(frame->getRect());
    }
}

void Sprite::setTexture(Texture* texture) {
    setTexturePicture(texture);
    setTextureRect(texture != nullptr ? wholePicture(texture) : Rect());
}

void Sprite::setTexturePicture(Texture* texture) {
    if (texture_.get() != texture) {
        texture_ = texture;
        markDrawnStateChanged();
    }
}

void Sprite::setTextureRect(const Rect& rect) {
    if (rect != textureRect_) {
        textureRect_ = rect;
        markDrawnStateChanged();
    }
    float pointsPerPixel = 1.0f;
    if (texture_ && texture_->getPixelsWide() > 0) {
        pointsPerPixel =
            texture_->getContentSize().width / static_cast<float>(texture_->getPixelsWide());
    }
    setContentSize(rect.size * pointsPerPixel);
}

void Sprite::setFlippedX(bool flipped) {
    if (flipped != flippedX_) {
        flippedX_ = flipped;
        markDrawnStateChanged();
    }
}

void Sprite::setFlippedY(bool flipped) {
    if (flipped != flippedY_) {
        flippedY_ = flipped;
        markDrawnStateChanged();
    }
}

void Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (!texture_ || textureRect_.size.width <= 0 || textureRect_.size.height <= 0) {
        return;
    }
    Texture::collectReleased(renderer);
    const Size& size = getContentSize();
    AffineTransform transform = nodeToWorld;
    if (flippedX_ || flippedY_) {
        transform =
            transform *
            AffineTransform::translation(flippedX_ ? size.width : 0, flippedY_ ? size.height : 0) *
            AffineTransform::scaling(flippedX_ ? -1.0f : 1.0f, flippedY_ ? -1.0f : 1.0f);
    }
    QuadCommand quad;
    quad.texture = texture_->handleFor(renderer);
    if (!quad.texture) {
        return;  // the renderer refused the picture; an untextured quad would be a filled box
    }
    quad.source = textureRect_;
    quad.local = Rect(Vec2(), size);
    quad.transform = transform;
    quad.color = Color4B(getDisplayedColor(), getDisplayedOpacity());
    renderer.drawQuad(quad);
}

}  // namespace engine2d
