#pragma once

#include <type_traits>

#include "gridora/ui/popup_base.h"

namespace gridora {

// The consent popup: a picture board ("gdpr/board.webp" at the screen's centre) over a darker
// screen, its own close button, and besides yes, no and OK an extra button that answers without
// closing (the "learn more" link). Positions are on the board, from its lower-left corner.
class GdprPopLayer : public PopupBase {
public:
    static GdprPopLayer* create();
    ~GdprPopLayer() override;

    GdprPopLayer(const GdprPopLayer&) = delete;
    GdprPopLayer& operator=(const GdprPopLayer&) = delete;

    // Where the owner puts the popup's pictures.
    engine2d::Node* getBoard() const { return board_; }

    // Each binds its answer and adds a button from a picture file at (x, y) on the board.
    TouchSprite* addYesBtn(const char* image, float x, float y, PopCallback callback);
    TouchSprite* addNoBtn(const char* image, float x, float y, PopCallback callback);
    TouchSprite* addOkBtn(const char* image, float x, float y, PopCallback callback);
    TouchSprite* addExtraBtn(const char* image, float x, float y, PopCallback callback);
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
    TouchSprite* addExtraBtn(const char* image, float x, float y, T* target,
                             void (std::type_identity_t<T>::*function)()) {
        return addExtraBtn(image, x, y, PopCallback(target, function));
    }

    // Bind an answer without adding a button. The no answer is also given when the popup is
    // destroyed without having been closed.
    void setYesClickFunc(PopCallback callback) { yes_ = std::move(callback); }
    void setNoClickFunc(PopCallback callback) { no_ = std::move(callback); }
    void setOkClickFunc(PopCallback callback) { ok_ = std::move(callback); }
    void setExtraClickFunc(PopCallback callback) { extra_ = std::move(callback); }
    template <class T>
    void setYesClickFunc(T* target, void (std::type_identity_t<T>::*function)()) {
        setYesClickFunc(PopCallback(target, function));
    }
    template <class T>
    void setNoClickFunc(T* target, void (std::type_identity_t<T>::*function)()) {
        setNoClickFunc(PopCallback(target, function));
    }
    template <class T>
    void setOkClickFunc(T* target, void (std::type_identity_t<T>::*function)()) {
        setOkClickFunc(PopCallback(target, function));
    }
    template <class T>
    void setExtraClickFunc(T* target, void (std::type_identity_t<T>::*function)()) {
        setExtraClickFunc(PopCallback(target, function));
    }

    void hide_CloseX_Btn();

protected:
    GdprPopLayer() = default;
    bool init() override;

private:
    TouchSprite* addBoardButton(const char* image, float x, float y,
                                ClickHandler<PopupBase> handler);
    bool onClick_Extra(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID eventId,
                       int tag, bool inside);

    engine2d::Node* board_ = nullptr;  // a child of the popup, owned by the scene graph
    PopCallback extra_;
};

}  // namespace gridora
