#pragma once

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine2d/base/Color.h"
#include "gridora/ui/touch_sprite.h"
#include "gridora/ui/zt_layer.h"

namespace gridora {

// A popup's answer: a parameterless member function of some object, or nothing. Calling an
// empty one does nothing.
class PopCallback {
public:
    PopCallback() = default;
    PopCallback(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
    template <class T>
    PopCallback(T* target, void (std::type_identity_t<T>::*function)()) {
        if (target != nullptr && function != nullptr) {
            call_ = [target, function] { (target->*function)(); };
        }
    }

    void operator()() const {
        if (call_) {
            call_();
        }
    }
    explicit operator bool() const { return static_cast<bool>(call_); }

private:
    std::function<void()> call_;
};

// What PopLayer and GdprPopLayer share: the yes, no, OK and hide answers, a close button, the
// closed flag, the button presses and the back key. Shown with the owner's
// addLayer(popup, true, 0); closes itself through the owner's removeLayerLater.
class PopupBase : public ZtLayer {
public:
    void setHideClickFunc(PopCallback callback) { hide_ = std::move(callback); }
    template <class T>
    void setHideClickFunc(T* target, void (std::type_identity_t<T>::*function)()) {
        setHideClickFunc(PopCallback(target, function));
    }

    TouchSprite* getCloseButton() const { return closeButton_; }
    // Asks the owner to remove the popup on its next tick; once only.
    void close();
    bool isClosed() const { return closed_; }

protected:
    PopupBase() = default;

    // The close button, made from `image` with its pressed look; a missing picture gives an
    // empty button.
    TouchSprite* makeCloseButton(const char* image);
    // How a button reads its picture names: TouchSprite::create (files) or
    // TouchSprite::createWithSpriteFrameName (cached frames).
    using ButtonFactory = TouchSprite* (*)(const char* normal, const char* selected,
                                           const char* disabled);
    // A button whose pressed picture is `pressed`, or else the same picture at opacity 200, one
    // pixel narrower, tinted.
    TouchSprite* makeAnswerButton(ButtonFactory factory, const char* image, const char* pressed,
                                  float x, float y, ClickHandler<PopupBase> handler,
                                  const engine2d::Color3B& tint);

    bool onClick_Yes(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID eventId,
                     int tag, bool inside);
    bool onClick_No(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID eventId, int tag,
                    bool inside);
    bool onClick_Ok(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID eventId, int tag,
                    bool inside);
    bool onClick_Close(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID eventId,
                       int tag, bool inside);
    // A press on one of the popup's buttons: refused unless the popup is open, its touch input
    // on and the touch inside; on release the click sound, then `answer`, then the close when
    // `closes`.
    bool press(tagCLICK_EVENT_ID eventId, bool inside, const PopCallback& answer, bool closes);

    // The back key: the no answer, then hide (close button shown) or OK, then the close.
    void onKeyReleased(engine2d::KeyCode key, engine2d::Event* event) override;
    // For destructors: `answer` when the popup goes without having been closed, unless its owner
    // went first (the scene is being torn down, and the answer's target most likely with it).
    void answerIfDestroyedOpen(const PopCallback& answer) const;

    PopCallback yes_;
    PopCallback no_;
    PopCallback ok_;
    PopCallback hide_;
    TouchSprite* closeButton_ = nullptr;  // a child of the popup's panel or board

private:
    bool closed_ = false;
};

}  // namespace gridora
