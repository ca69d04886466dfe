#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine2d/media/Texture.h"
#include "engine2d/scene/Sprite.h"
#include "engine2d/scene/SpriteFrameCache.h"
#include "gridora/ui/touch_sprite.h"
#include "gridora/ui/zt_layer.h"
#include "tests/engine2d/scene/SceneFixture.h"

namespace gridora::testing_support {

// A layer whose buttons follow the game's handler pattern: refuse unless its touch input is on
// and the touch is inside, keep began and moved, act on ended. It logs every call ("B1" is a
// began inside, "E0" an end outside, each with the sender's tag when it has one).
class OwnerLayer : public ZtLayer {
public:
    static OwnerLayer* create() {
        auto* layer = new OwnerLayer();
        return engine2d::autoreleased(layer, layer->init());
    }

    bool onClick_Button(TouchSprite* sender, engine2d::Touch* /*touch*/, tagCLICK_EVENT_ID eventId,
                        int tag, bool inside) {
        log += std::string(log.empty() ? "" : " ") + "BME"[eventId] + (inside ? "1" : "0");
        if (tag != engine2d::Node::INVALID_TAG) {
            log += "#" + std::to_string(tag);
        }
        if (!isTouchEnabled() || !inside) {
            return false;
        }
        if (eventId == CLICK_EVENT_ENDED) {
            ++clicks;
            lastClicked = sender;
            if (removeOnClick) {
                sender->removeFromParent();
            }
        }
        return true;
    }

    std::string log;
    int clicks = 0;
    int layerTouches = 0;  // touches that reached the layer's own handler
    TouchSprite* lastClicked = nullptr;
    bool removeOnClick = false;

protected:
    void onTouchesBegan(const std::vector<engine2d::Touch*>& /*touches*/,
                        engine2d::Event* /*event*/) override {
        ++layerTouches;
    }

private:
    OwnerLayer() = default;
};

// A picture of `width` x `height` made in memory.
inline engine2d::Sprite* picture(int width, int height) {
    return engine2d::Sprite::createWithTexture(
        engine2d::testing_support::memoryTexture(width, height));
}

// Registers the region `rect` of `texture` as the cached frame `name`.
inline void cacheFrame(const char* name, engine2d::Texture* texture, const engine2d::Rect& rect) {
    engine2d::SpriteFrameCache::getInstance()->addSpriteFrame(
        engine2d::SpriteFrame::createWithTexture(texture, rect), name);
}

class UiFixture : public engine2d::testing_support::SceneFixture {
protected:
    UiFixture() {
        owner = OwnerLayer::create();
        scene->addChild(owner);
    }

    // A button of 80 x 40 centred at (x, y) on the owner, bound to its handler.
    TouchSprite* button(float x, float y, engine2d::Node* parent = nullptr) {
        TouchSprite* sprite = TouchSprite::createWithNodes(
            picture(80, 40), picture(80, 40), nullptr, owner, &OwnerLayer::onClick_Button);
        sprite->setPosition(x, y);
        (parent != nullptr ? parent : owner)->addChild(sprite);
        return sprite;
    }

    OwnerLayer* owner = nullptr;
};

}  // namespace gridora::testing_support
