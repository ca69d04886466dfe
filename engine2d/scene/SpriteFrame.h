#pragma once

#include "engine2d/base/Ref.h"

namespace engine2d {

// A picture, or a region of one, that a sprite shows. The media layer gives it its texture and
// rectangles; the scene graph and the frame animation only pass frames around, so a frame made
// with create() (no picture) serves headless code and tests.
class SpriteFrame : public Ref {
public:
    static SpriteFrame* create() {
        auto* frame = new SpriteFrame();
        return autoreleased(frame, true);
    }

protected:
    SpriteFrame() = default;
};

}  // namespace engine2d
