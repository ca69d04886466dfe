#pragma once

#include "engine2d/base/RefPtr.h"
#include "engine2d/scene/Node.h"
#include "engine2d/scene/SpriteFrame.h"

namespace engine2d {

class SpriteFrame;

// A node that shows one sprite frame at a time: the base of the media layer's Sprite and the
// target that the frame animation (Animate) changes. Overrides call the base.
class SpriteBase : public Node {
public:
    virtual void setSpriteFrame(SpriteFrame* frame) {
        if (spriteFrame_.get() != frame) {
            spriteFrame_ = frame;
            markDrawnStateChanged();
        }
    }
    SpriteFrame* getSpriteFrame() const { return spriteFrame_.get(); }

protected:
    SpriteBase() = default;

private:
    RefPtr<SpriteFrame> spriteFrame_;
};

}  // namespace engine2d
