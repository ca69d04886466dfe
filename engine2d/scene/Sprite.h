#pragma once

#include <string>

#include "engine2d/base/RefPtr.h"
#include "engine2d/scene/SpriteBase.h"

namespace engine2d {

class Texture;

// Shows a region of a picture, tinted by its colour and faded by its opacity; anchored at its
// centre. Its content size is the region's size in points.
class Sprite : public SpriteBase {
public:
    static Sprite* create();
    // Null when the picture cannot be loaded.
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // The frame of that name in the SpriteFrameCache; null when it has none.
    static Sprite* createWithSpriteFrameName(const std::string& name);
    ~Sprite() override;

    // Also takes the frame's picture and region, when it has a picture.
    void setSpriteFrame(SpriteFrame* frame) override;
    // Shows the whole picture.
    void setTexture(Texture* texture);
    Texture* getTexture() const { return texture_.get(); }
    // Shows `rect` of the picture (pixels from its top left); the content size follows. A rect
    // narrower than the picture crops it, as a time bar that shrinks from the right.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return textureRect_; }

    void setFlippedX(bool flipped);
    bool isFlippedX() const { return flippedX_; }
    void setFlippedY(bool flipped);
    bool isFlippedY() const { return flippedY_; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    Sprite();
    bool initWithTexture(Texture* texture, const Rect& rect);

private:
    void setTexturePicture(Texture* texture);

    RefPtr<Texture> texture_;
    Rect textureRect_;
    bool flippedX_ = false;
    bool flippedY_ = false;
};

}  // namespace engine2d
