#pragma once

#include <string>

#include "engine2d/base/Geometry.h"
#include "engine2d/base/Ref.h"
#include "engine2d/base/RefPtr.h"

namespace engine2d {

class Texture;

// A picture, or a region of one, that a sprite shows. The scene graph and the frame animation
// only pass frames around, so a frame made with create() (no picture) serves headless code and
// tests.
class SpriteFrame : public Ref {
public:
    static SpriteFrame* create() { return autoreleased(new SpriteFrame(), true); }
    // The whole picture of a file; null when it cannot be loaded.
    static SpriteFrame* create(const std::string& filename);
    // A region of a picture file, in pixels from its top left.
    static SpriteFrame* create(const std::string& filename, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture* texture, const Rect& rect);
    ~SpriteFrame() override;

    Texture* getTexture() const { return texture_.get(); }
    // The region in pixels, origin at the top left of the picture.
    const Rect& getRect() const { return rect_; }
    // The region's size in points.
    Size getOriginalSize() const;

protected:
    SpriteFrame();

private:
    RefPtr<Texture> texture_;
    Rect rect_;
};

}  // namespace engine2d
