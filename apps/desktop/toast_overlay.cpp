#include "apps/desktop/toast_overlay.h"

#include <algorithm>

#include "engine2d/action/ActionInterval.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Label.h"
#include "engine2d/scene/Layer.h"

namespace gridora::desktop {

using namespace engine2d;

namespace {

constexpr float kTextWidth = 380;
constexpr float kFontSize = 22;
constexpr float kPadding = 10;

Node* createToastNode(std::string text) {
    // A closing line break (the turn's toast has one) would only make the box taller.
    text.erase(text.find_last_not_of("\n ") + 1);
    Label* label = Label::createWithSystemFont(text, "", kFontSize);
    if (label->getContentSize().width > kTextWidth) {
        label->setDimensions(kTextWidth, 0);
    }
    label->setAlignment(TextHAlignment::Center);
    const Size textSize = label->getContentSize();
    const Size boxSize(textSize.width + 2 * kPadding, textSize.height + 2 * kPadding);

    LayerColor* box = LayerColor::create(Color4B(40, 40, 40, 220), boxSize.width, boxSize.height);
    box->setCascadeOpacityEnabled(true);
    const Size win = Director::getInstance()->getWinSize();
    box->setPosition((win.width - boxSize.width) / 2,
                     std::max(0.0f, (ToastOverlay::kBandTop - boxSize.height) / 2));
    label->setPosition(boxSize.width / 2, boxSize.height / 2);
    box->addChild(label);
    return box;
}

}  // namespace

ToastOverlay* ToastOverlay::create() {
    auto* overlay = new ToastOverlay();
    return autoreleased(overlay, overlay->init());
}

bool ToastOverlay::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void ToastOverlay::show(const std::string& text, ToastLength length) {
    hideShown();
    const float seconds = length == ToastLength::Long ? kLongSeconds : kShortSeconds;
    shown_ = createToastNode(text);
    shownText_ = text;
    addChild(shown_.get());
    shown_->setOpacity(0);
    shown_->runAction(Sequence::create(FadeIn::create(kFadeSeconds),
                                       DelayTime::create(seconds - 2 * kFadeSeconds),
                                       FadeOut::create(kFadeSeconds)));
    scheduleOnce([this](float) { hideShown(); }, seconds, "toast");
}

void ToastOverlay::hideShown() {
    unschedule("toast");
    if (shown_) {
        shown_->removeFromParent();
        shown_ = nullptr;
        shownText_.clear();
    }
}

}  // namespace gridora::desktop
