#include "gridora/ui/popup_base.h"

#include "engine2d/base/RefPtr.h"
#include "gridora/ui/scene_kit.h"
#include "gridora/ui/ui_sound.h"

namespace gridora {

using engine2d::Color3B;
using engine2d::Event;
using engine2d::KeyCode;
using engine2d::Touch;

namespace {}  // namespace

TouchSprite* PopupBase::makeCloseButton(const char* image) {
    TouchSprite* button =
        TouchSprite::create(image, nullptr, nullptr, this, &PopupBase::onClick_Close);
    button->setSelectedImageAutoCreate();
    return button;
}

TouchSprite* PopupBase::makeAnswerButton(ButtonFactory factory, const char* image,
                                         const char* pressed, float x, float y,
                                         ClickHandler<PopupBase> handler, const Color3B& tint) {
    TouchSprite* button = factory(image, pressed, nullptr);
    button->setCallBack(this, handler);
    if (pressed == nullptr) {
        button->setSelectedImageAutoCreate();
        if (engine2d::Node* look = button->getSelectedImage()) {
            look->setColor(tint);
        }
    }
    button->setPosition(x, y);
    return button;
}

void PopupBase::close() {
    if (!closed_ && getParentLayer() != nullptr) {
        getParentLayer()->removeLayerLater(this);
    }
    closed_ = true;
}

bool PopupBase::press(tagCLICK_EVENT_ID eventId, bool inside, const PopCallback& answer,
                      bool closes) {
    // A second press in the frames before the removal would answer twice.
    if (closed_) {
        return false;
    }
    return kit::onRelease(*this, eventId, inside, [this, &answer, closes] {
        const engine2d::RefPtr<PopupBase> keep = this;  // the answer may remove the popup at once
        playButtonClick();
        answer();
        if (closes) {
            close();
        }
    });
}

bool PopupBase::onClick_Yes(TouchSprite* /*sender*/, Touch* /*touch*/, tagCLICK_EVENT_ID eventId,
                            int /*tag*/, bool inside) {
    return press(eventId, inside, yes_, true);
}

bool PopupBase::onClick_No(TouchSprite* /*sender*/, Touch* /*touch*/, tagCLICK_EVENT_ID eventId,
                           int /*tag*/, bool inside) {
    return press(eventId, inside, no_, true);
}

bool PopupBase::onClick_Ok(TouchSprite* /*sender*/, Touch* /*touch*/, tagCLICK_EVENT_ID eventId,
                           int /*tag*/, bool inside) {
    return press(eventId, inside, ok_, true);
}

bool PopupBase::onClick_Close(TouchSprite* /*sender*/, Touch* /*touch*/, tagCLICK_EVENT_ID eventId,
                              int /*tag*/, bool inside) {
    return press(eventId, inside, hide_, true);
}

void PopupBase::onKeyReleased(KeyCode key, Event* event) {
    const engine2d::RefPtr<PopupBase> keep = this;  // an answer may remove the popup at once
    if (!closed_ && isKeyEnabled() && isActive()) {
        no_();
        if (closeButton_ != nullptr && closeButton_->isVisible()) {
            hide_();
        } else {
            ok_();
        }
        close();
    }
    ZtLayer::onKeyReleased(key, event);
}

void PopupBase::answerIfDestroyedOpen(const PopCallback& answer) const {
    if (!closed_ && !isParentLayerDestroyed()) {
        answer();
    }
}

}  // namespace gridora
