#include "gridora/ui/scene_kit.h"

#include <utility>

#include "engine2d/action/Animation.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Label.h"
#include "engine2d/scene/Layer.h"
#include "engine2d/scene/Sprite.h"
#include "engine2d/scene/SpriteFrame.h"
#include "gridora/ui/screen_layout.h"

namespace gridora::kit {

engine2d::Sprite* picture(const std::string& file) {
    engine2d::Sprite* sprite = engine2d::Sprite::create(file);
    if (sprite == nullptr) {
        sprite = engine2d::Sprite::create();
    }
    sprite->setName(file);
    return sprite;
}

engine2d::LayerColor* screenRect(const engine2d::Color4B& color) {
    engine2d::LayerColor* rect =
        engine2d::LayerColor::create(color, screen::kDesignWidth, screen::kDesignHeight);
    rect->setIgnoreAnchorPointForPosition(false);
    rect->setAnchorPoint(engine2d::Vec2(0.5F, 0.5F));
    rect->setPosition(screen::kCentreX, screen::kCentreY);
    return rect;
}

engine2d::Label* numberLabel(const std::string& font, const std::string& text) {
    engine2d::Label* label = engine2d::Label::createWithBMFont(font, text);
    if (label == nullptr) {
        label = engine2d::Label::createWithSystemFont(text, "", 24);
    }
    label->setName(font);
    return label;
}

engine2d::Animate* frames(const std::vector<std::string>& files, float seconds) {
    engine2d::Animation* animation = engine2d::Animation::create();
    for (const std::string& file : files) {
        if (engine2d::SpriteFrame* frame = engine2d::SpriteFrame::create(file)) {
            animation->addSpriteFrame(frame);
        }
    }
    animation->setDelayPerUnit(seconds);
    return engine2d::Animate::create(animation);
}

PopLayer* yesNoPopup(const std::string& message, PopCallback yes, PopCallback no) {
    PopLayer* popup = PopLayer::create();
    popup->hide_Back_Btn();
    popup->setMessage(message);
    const engine2d::Size size = popup->getPopSize();
    popup->addYesBtn("common/button_yes.png", size.width * 0.75F, 65, std::move(yes))
        ->setName("common/button_yes.png");
    popup->addNoBtn("common/button_no.png", size.width * 0.25F, 65, std::move(no))
        ->setName("common/button_no.png");
    return popup;
}

PopLayer* noticePopup(const std::string& message, PopCallback ok) {
    PopLayer* popup = PopLayer::create();
    popup->hide_Back_Btn();
    popup->setMessage(message);
    popup->addOkBtn("common/button_done.png", popup->getPopSize().width / 2, 65, std::move(ok))
        ->setName("common/button_done.png");
    return popup;
}

bool placeBelowAd(engine2d::Node* box, int32_t adHeight) {
    if (adHeight == 0) {
        box->setPosition(screen::kCentreX, screen::kCentreY);
        return false;
    }
    const engine2d::Director* director = engine2d::Director::getInstance();
    const float verticalScale = director->getFrameSize().height / director->getWinSize().height;
    // The host measures the advertisement in the screen's pixels.
    box->setAnchorPoint(engine2d::Vec2(0.5F, 1.0F));
    box->setPosition(screen::kCentreX,
                     screen::kDesignHeight - static_cast<float>(adHeight) / verticalScale - 15);
    return true;
}

}  // namespace gridora::kit
