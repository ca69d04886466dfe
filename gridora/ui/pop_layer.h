#pragma once

#include <string>
#include <type_traits>

#include "engine2d/base/Color.h"
#include "engine2d/base/Geometry.h"
#include "engine2d/scene/Label.h"
#include "gridora/ui/popup_base.h"

namespace gridora {

// The general modal popup of every question, notice and error: a dimmed full-screen layer with a
// nine-slice panel ("common/popup.png", 400 x 280 at the screen's centre), a message, a close
// button at the panel's top right and up to three answer buttons. Positions of buttons and
// pictures are on the panel, from its lower-left corner.
// The popups' nine-slice panel "common/popup.png", or an empty box of the same role when the
// picture is missing, so that what is put on it still shows.
engine2d::Node* makePopupPanel();

class PopLayer : public PopupBase {
public:
    static PopLayer* create();
    ~PopLayer() override;

    PopLayer(const PopLayer&) = delete;
    PopLayer& operator=(const PopLayer&) = delete;

    // Resizes the panel and moves the close button and the message along.
    void setPopSize(float width, float height);
    engine2d::Size getPopSize() const { return popSize_; }
    // The popup's box, which scenes place and fade; the buttons and pictures are its children.
    engine2d::Node* getPanel() const { return panel_; }

    // The text with each "|" shown as a line break.
    void setMessage(const std::string& text);
    // Fractions of the panel's inner area, clamped to [0, 1].
    void setMessagePositionX(float fraction);
    void setMessagePositionY(float fraction);
    void setMessageColor(const engine2d::Color3B& color);
    void setMessageDimension(float width, float height);
    engine2d::Label* getMessageLabel() const { return message_; }
    // Puts `label` in the message's place (position and z-order); null is ignored.
    void setMessageLabel(engine2d::Label* label);

    void hide_Back_Btn();
    // Only the panel's own picture goes transparent; what is on it stays.
    void hide_Back_Img();
    // Puts `image` on the panel at (fx * width, fy * height), behind the message.
    void setBackground(engine2d::Node* image, float fx, float fy);

    // Each binds its answer and adds a button from a picture file at (x, y) on the panel, its
    // pressed look made from the same picture, or from `pressed` when given.
    TouchSprite* addYesBtn(const char* image, float x, float y, PopCallback callback);
    TouchSprite* addYesBtn(const char* image, const char* pressed, float x, float y,
                           PopCallback callback);
    TouchSprite* addNoBtn(const char* image, float x, float y, PopCallback callback);
    TouchSprite* addNoBtn(const char* image, const char* pressed, float x, float y,
                          PopCallback callback);
    TouchSprite* addOkBtn(const char* image, float x, float y, PopCallback callback);
    TouchSprite* addOkBtn(const char* image, const char* pressed, float x, float y,
                          PopCallback callback);
    // The same with frame names from the SpriteFrameCache; an unknown name gives an empty
    // button, as a missing file does.
    TouchSprite* addYesBtnWithSpriteFrameName(const char* frame, float x, float y,
                                              PopCallback callback);
    TouchSprite* addYesBtnWithSpriteFrameName(const char* frame, const char* pressed, float x,
                                              float y, PopCallback callback);
    TouchSprite* addNoBtnWithSpriteFrameName(const char* frame, float x, float y,
                                             PopCallback callback);
    TouchSprite* addNoBtnWithSpriteFrameName(const char* frame, const char* pressed, float x,
                                             float y, PopCallback callback);
    TouchSprite* addOkBtnWithSpriteFrameName(const char* frame, float x, float y,
                                             PopCallback callback);
    TouchSprite* addOkBtnWithSpriteFrameName(const char* frame, const char* pressed, float x,
                                             float y, PopCallback callback);
    template <class T>
    TouchSprite* addYesBtn(const char* image, float x, float y, T* target,
                           void (std::type_identity_t<T>::*function)()) {
        return addYesBtn(image, x, y, PopCallback(target, function));
    }
    template <class T>
    TouchSprite* addNoBtn(const char* image, float x, float y, T* target,
                          void (std::type_identity_t<T>::*function)()) {
        return addNoBtn(image, x, y, PopCallback(target, function));
    }
    template <class T>
    TouchSprite* addOkBtn(const char* image, float x, float y, T* target,
                          void (std::type_identity_t<T>::*function)()) {
        return addOkBtn(image, x, y, PopCallback(target, function));
    }

    template <class T>
    TouchSprite* addYesBtnWithSpriteFrameName(const char* frame, float x, float y, T* target,
                                              void (std::type_identity_t<T>::*function)()) {
        return addYesBtnWithSpriteFrameName(frame, x, y, PopCallback(target, function));
    }
    template <class T>
    TouchSprite* addNoBtnWithSpriteFrameName(const char* frame, float x, float y, T* target,
                                             void (std::type_identity_t<T>::*function)()) {
        return addNoBtnWithSpriteFrameName(frame, x, y, PopCallback(target, function));
    }
    template <class T>
    TouchSprite* addOkBtnWithSpriteFrameName(const char* frame, float x, float y, T* target,
                                             void (std::type_identity_t<T>::*function)()) {
        return addOkBtnWithSpriteFrameName(frame, x, y, PopCallback(target, function));
    }

    // The dismiss answer: called when the popup is destroyed without having been closed.
    void setNoClickFunc(PopCallback callback) { dismiss_ = std::move(callback); }
    template <class T>
    void setNoClickFunc(T* target, void (std::type_identity_t<T>::*function)()) {
        setNoClickFunc(PopCallback(target, function));
    }

protected:
    PopLayer() = default;
    bool init() override;

private:
    // The yes, no or OK answer: which callback it sets, its handler and its z-order.
    struct Answer {
        PopCallback PopupBase::*callback;
        ClickHandler<PopupBase> handler;
        int zOrder;
    };
    static const Answer YES_ANSWER;
    static const Answer NO_ANSWER;
    static const Answer OK_ANSWER;

    TouchSprite* addAnswerButton(const Answer& answer, PopCallback callback, ButtonFactory factory,
                                 const char* image, const char* pressed, float x, float y);

    engine2d::Size popSize_;
    engine2d::Node* panel_ = nullptr;  // children of the popup, owned by the scene graph
    engine2d::Label* message_ = nullptr;
    PopCallback dismiss_;
};

}  // namespace gridora
