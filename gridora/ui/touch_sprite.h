#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>

#include "engine2d/base/RefPtr.h"
#include "engine2d/input/EventListener.h"
#include "engine2d/scene/Sprite.h"

namespace gridora {

// The phase of a touch that a TouchSprite reports.
enum tagCLICK_EVENT_ID {
    CLICK_EVENT_BEGAN = 0,
    CLICK_EVENT_MOVED = 1,
    CLICK_EVENT_ENDED = 2,
};

class TouchSprite;

// The one form of every button handler: (sender, touch, phase, the sender's tag, whether the
// touch is over the sender). The result matters on CLICK_EVENT_BEGAN only: true claims the touch.
template <class T>
using ClickHandler = bool (T::*)(TouchSprite* sender, engine2d::Touch* touch,
                                 tagCLICK_EVENT_ID eventId, int tag, bool inside);

// A button or touch area: up to three images (normal, selected, disabled) as children, a touch
// listener that claims and swallows the touches starting on it, and one handler on its owner.
// The sprite itself draws nothing; its content size is that of its normal image.
class TouchSprite : public engine2d::Sprite {
public:
    static constexpr int NORMAL_IMAGE_TAG = 10;
    static constexpr int SELECTED_IMAGE_TAG = 20;
    static constexpr int DISABLED_IMAGE_TAG = 30;

    // Pictures by resource name; a null name gives no image, nor does a picture that cannot be
    // loaded (the sprite then has no size and claims nothing).
    static TouchSprite* create(const char* normal, const char* selected, const char* disabled);
    template <class T>
    static TouchSprite* create(const char* normal, const char* selected, const char* disabled,
                               T* target, ClickHandler<std::type_identity_t<T>> callback) {
        return withCallback(create(normal, selected, disabled), target, callback);
    }
    // The same, with the names of frames in the SpriteFrameCache; an unknown name gives no image.
    static TouchSprite* createWithSpriteFrameName(const char* normal, const char* selected,
                                                  const char* disabled);
    template <class T>
    static TouchSprite* createWithSpriteFrameName(const char* normal, const char* selected,
                                                  const char* disabled, T* target,
                                                  ClickHandler<std::type_identity_t<T>> callback) {
        return withCallback(createWithSpriteFrameName(normal, selected, disabled), target,
                            callback);
    }
    // Images made by the caller; any may be null.
    static TouchSprite* createWithNodes(engine2d::Node* normal, engine2d::Node* selected,
                                        engine2d::Node* disabled);
    template <class T>
    static TouchSprite* createWithNodes(engine2d::Node* normal, engine2d::Node* selected,
                                        engine2d::Node* disabled, T* target,
                                        ClickHandler<std::type_identity_t<T>> callback) {
        return withCallback(createWithNodes(normal, selected, disabled), target, callback);
    }
    ~TouchSprite() override;

    TouchSprite(const TouchSprite&) = delete;
    TouchSprite& operator=(const TouchSprite&) = delete;

    // Binds the handler; a target also switches touches on. `target` must outlive the sprite's
    // touches (owners are the layers that hold the sprite).
    template <class T>
    void setCallBack(T* target, ClickHandler<std::type_identity_t<T>> callback) {
        if (target == nullptr || callback == nullptr) {
            callback_ = nullptr;
        } else {
            callback_ = [target, callback](TouchSprite* sender, engine2d::Touch* touch,
                                           tagCLICK_EVENT_ID eventId, int tag, bool inside) {
                return (target->*callback)(sender, touch, eventId, tag, inside);
            };
        }
        if (target != nullptr) {
            touchEnabled_ = true;
        }
    }

    // Scenes switch touches off to lock a board or a button for a while.
    void setTouchEnable(bool enabled) { touchEnabled_ = enabled; }
    bool getTouchEnable() const { return touchEnabled_; }

    virtual void selected();
    virtual void unselected();
    virtual bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() const { return enabled_; }
    // A disabled sprite with a disabled image shows only that; otherwise the normal image shows.
    virtual void updateImagesVisibility();

    engine2d::Node* getNormalImage() const { return normalImage_; }
    engine2d::Node* getSelectedImage() const { return selectedImage_; }
    engine2d::Node* getDisabledImage() const { return disabledImage_; }
    void setNormalImage(engine2d::Node* image);
    void setSelectedImage(engine2d::Node* image);
    void setDisabledImage(engine2d::Node* image);
    // The pressed look: the normal picture one pixel narrower and at opacity 200.
    void setSelectedImageAutoCreate();
    // The disabled look: the normal picture tinted (55, 55, 55) at opacity 196.
    void setDisabledImageAutoCreate();

    // Also set on the three images.
    void setOpacity(std::uint8_t opacity) override;
    void setColor(const engine2d::Color3B& color) override;

    bool containsTouchLocation(const engine2d::Touch* touch) const;
    // The node and all its ancestors are visible; false for null.
    static bool getIsParentVisible(const engine2d::Node* node);
    // Calls the handler; false when there is none.
    bool OnClick(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID eventId, int tag,
                 bool inside);

    void onEnter() override;
    void onExit() override;

protected:
    TouchSprite();
    bool initWithNormalSprite(engine2d::Node* normal, engine2d::Node* selected,
                              engine2d::Node* disabled);

    virtual bool onTouchBegan(engine2d::Touch* touch, engine2d::Event* event);
    virtual void onTouchMoved(engine2d::Touch* touch, engine2d::Event* event);
    virtual void onTouchEnded(engine2d::Touch* touch, engine2d::Event* event);

private:
    template <class T>
    static TouchSprite* withCallback(TouchSprite* sprite, T* target,
                                     ClickHandler<std::type_identity_t<T>> callback) {
        if (sprite != nullptr) {
            sprite->setCallBack(target, callback);
        }
        return sprite;
    }

    // Adds `image` in the slot (z-order and tag), taking the place of `slot`'s old image.
    void replaceImage(engine2d::Node*& slot, engine2d::Node* image, int zOrder, int tag);
    // Touch enabled, enabled, visible and every ancestor visible.
    bool reactsToTouches() const;
    engine2d::Sprite* copyOfNormalPicture() const;

    tagCLICK_EVENT_ID eventId_ = CLICK_EVENT_BEGAN;
    // Held as its base: the one-by-one listener's own release(touch) hides Ref::release.
    engine2d::RefPtr<engine2d::EventListener> touchListener_;
    bool touchEnabled_ = false;
    bool selected_ = false;
    bool enabled_ = false;
    std::function<bool(TouchSprite*, engine2d::Touch*, tagCLICK_EVENT_ID, int, bool)> callback_;
    // Children of this sprite; the scene graph owns them.
    engine2d::Node* normalImage_ = nullptr;
    engine2d::Node* selectedImage_ = nullptr;
    engine2d::Node* disabledImage_ = nullptr;
};

}  // namespace gridora
