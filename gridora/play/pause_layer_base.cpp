#include "gridora/play/pause_layer_base.h"

#include "engine2d/scene/Sprite.h"
#include "gridora/app/app_manager.h"
#include "gridora/host/host_calls.h"
#include "gridora/play/play_scene_core.h"
#include "gridora/ui/pop_layer.h"
#include "gridora/ui/scene_kit.h"
#include "gridora/ui/screen_layout.h"
#include "gridora/ui/ui_sound.h"

namespace gridora {

namespace {

// Between the top button (510) and the bottom one (270), with room above for the title.
constexpr float kCardY = 420.0F;

}  // namespace

bool PauseLayerBase::init() {
    if (!ZtLayer::initWithColor(engine2d::Color4B(0, 0, 0, 128))) {
        return false;
    }
    setTouchEnabled(true);
    setKeyEnabled(true);
    // The card under the buttons carries the overlay's title.
    engine2d::Sprite* card = kit::picture("game/pause_panel.png");
    card->setPosition(screen::kCentreX, kCardY);
    addChild(card, -1);
    const auto add = [this](const char* file, float y, ClickHandler<PauseLayerBase> handler) {
        TouchSprite* sprite = kit::button(file, this, handler);
        sprite->setPosition(screen::kCentreX, y);
        addChild(sprite);
        return sprite;
    };
    m_soundOn = add("game/bar_sound_on.png", 510, &PauseLayerBase::OnClick_Sound);
    m_soundOff = add("game/bar_sound_off.png", 510, &PauseLayerBase::OnClick_Sound);
    m_menu = add("game/bar_menu.png", 430, &PauseLayerBase::OnClick_Menu);
    m_retry = add("game/bar_retry.png", 350, &PauseLayerBase::OnClick_Retry);
    m_continue = add("game/bar_continue.png", 270, &PauseLayerBase::OnClick_Continue);
    showSoundButton();
    return true;
}

void PauseLayerBase::onEnter() {
    ZtLayer::onEnter();
    // The setting may have changed elsewhere since the overlay was last shown.
    showSoundButton();
}

void PauseLayerBase::showSoundButton() {
    const bool on = app().getSoundOn();
    m_soundOn->setVisible(on);
    m_soundOff->setVisible(!on);
}

bool PauseLayerBase::OnClick_Sound(TouchSprite* sender, engine2d::Touch* /*touch*/,
                                   tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    return kit::onRelease(*this, event, inside, [this, sender] {
        const bool on = app().getSoundOn();
        if (on && sender == m_soundOn) {
            app().setSoundOn(false);
            app().setMusicOn(false);
            showSoundButton();
        } else if (!on && sender == m_soundOff) {
            app().setSoundOn(true);
            app().setMusicOn(true);
            showSoundButton();
            playButtonClick();
        }
    });
}

void PauseLayerBase::askOwner(const char* textKey, void (PauseLayerBase::*yes)()) {
    hideAd();
    showMidAd(0);
    PopLayer* popup = kit::yesNoPopup(app().getstringDataStr(textKey), PopCallback(this, yes),
                                      PopCallback(this, &PauseLayerBase::popCancel));
    popup->getPanel()->setPosition(screen::kCentreX, 200);
    addLayer(popup, true, screen::kOverlayPopupZ);
    m_question = popup;
}

void PauseLayerBase::dropQuestion() {
    if (m_question == nullptr) {
        return;
    }
    // The question is still running its own yes button: it lives to the end of the frame.
    m_question->retain();
    m_question->autorelease();
    removeLayer(m_question);
    m_question = nullptr;
}

bool PauseLayerBase::OnClick_Menu(TouchSprite* /*sender*/, engine2d::Touch* /*touch*/,
                                  tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    return kit::onRelease(*this, event, inside, [this] {
        playButtonClick();
        askOwner("gamegiveup", &PauseLayerBase::quitToMenu);
    });
}

void PauseLayerBase::quitToMenu() {
    m_question = nullptr;
    m_owner->OnClick_Quit_End();
}

bool PauseLayerBase::OnClick_Retry(TouchSprite* /*sender*/, engine2d::Touch* /*touch*/,
                                   tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    return kit::onRelease(*this, event, inside, [this] {
        playButtonClick();
        askOwner("gameretry", &PauseLayerBase::gameRetry);
    });
}

void PauseLayerBase::gameRetry() {
    hideMidAd();
    showAd(0);
    m_owner->unschedule(&PlaySceneCore::changeGameSt);
    m_owner->hideEffectLayer();
    // Keeps the overlay alive while it takes itself off the owner.
    const engine2d::RefPtr<PauseLayerBase> keep = this;
    OnClick_Hide_End();
    m_owner->retryFromPause();
}

void PauseLayerBase::popCancel() {
    m_question = nullptr;
    hideMidAd();
    showAd(0);
}

bool PauseLayerBase::OnClick_Continue(TouchSprite* /*sender*/, engine2d::Touch* /*touch*/,
                                      tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    return kit::onRelease(*this, event, inside, [this] {
        playButtonClick();
        OnClick_Hide_End();
    });
}

void PauseLayerBase::OnClick_Hide_End() {
    dropQuestion();
    // The owner's resume takes the overlay off its layer stack.
    m_owner->setPaues(false);
}

void PauseLayerBase::onKeyReleased(engine2d::KeyCode key, engine2d::Event* event) {
    if (key == engine2d::KeyCode::BACK && isKeyEnabled() && isActive()) {
        OnClick_Hide_End();
    }
    ZtLayer::onKeyReleased(key, event);
}

}  // namespace gridora
