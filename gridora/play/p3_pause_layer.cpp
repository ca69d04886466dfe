#include "gridora/play/p3_pause_layer.h"

#include "gridora/app/app_manager.h"
#include "gridora/host/host_calls.h"
#include "gridora/play/game_data.h"
#include "gridora/play/play3_scene.h"
#include "gridora/ui/pop_layer.h"

namespace gridora {

namespace {

constexpr int kPopupZ = 100;

AppManager& app() {
    return *AppManager::sharedAppManager();
}

}  // namespace

P3_PauseLayer* P3_PauseLayer::create() {
    auto* layer = new P3_PauseLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool P3_PauseLayer::init() {
    if (!ZtLayer::initWithColor(engine2d::Color4B(0, 0, 0, 128))) {
        return false;
    }
    setTouchEnabled(true);
    setKeyEnabled(true);
    const auto add = [this](const char* file, float y, ClickHandler<P3_PauseLayer> handler) {
        TouchSprite* sprite = TouchSprite::create(file, nullptr, nullptr, this, handler);
        sprite->setName(file);
        sprite->setSelectedImageAutoCreate();
        sprite->setPosition(240, y);
        addChild(sprite);
        return sprite;
    };
    m_soundOn = add("game/bar_sound_on.png", 510, &P3_PauseLayer::OnClick_Sound);
    m_soundOff = add("game/bar_sound_off.png", 510, &P3_PauseLayer::OnClick_Sound);
    m_menu = add("game/bar_menu.png", 430, &P3_PauseLayer::OnClick_Menu);
    m_retry = add("game/bar_retry.png", 350, &P3_PauseLayer::OnClick_Retry);
    m_continue = add("game/bar_continue.png", 270, &P3_PauseLayer::OnClick_Continue);
    showSoundButton();
    return true;
}

void P3_PauseLayer::onEnter() {
    ZtLayer::onEnter();
    // The setting may have changed elsewhere since the overlay was last shown.
    showSoundButton();
}

void P3_PauseLayer::showSoundButton() {
    const bool on = app().getSoundOn();
    m_soundOn->setVisible(on);
    m_soundOff->setVisible(!on);
}

bool P3_PauseLayer::OnClick_Sound(TouchSprite* sender, engine2d::Touch* /*touch*/,
                                  tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    if (!isTouchEnabled() || !inside) {
        return false;
    }
    if (event != CLICK_EVENT_ENDED) {
        return true;
    }
    const bool on = app().getSoundOn();
    if (on && sender == m_soundOn) {
        app().setSoundOn(false);
        app().setMusicOn(false);
        showSoundButton();
    } else if (!on && sender == m_soundOff) {
        app().setSoundOn(true);
        app().setMusicOn(true);
        showSoundButton();
        app().playSoundEffect("BTN_CLICK");
    }
    return true;
}

void P3_PauseLayer::askOwner(const char* textKey, void (P3_PauseLayer::*yes)()) {
    hideAd();
    showMidAd(0);
    PopLayer* popup = PopLayer::create();
    popup->hide_Back_Btn();
    popup->setMessage(app().getstringDataStr(textKey));
    const engine2d::Size size = popup->getPopSize();
    popup->addYesBtn("common/button_yes.png", size.width * 0.75F, 65, this, yes)
        ->setName("common/button_yes.png");
    popup->addNoBtn("common/button_no.png", size.width * 0.25F, 65, this, &P3_PauseLayer::popCancel)
        ->setName("common/button_no.png");
    popup->getPanel()->setPosition(240, 200);
    addLayer(popup, true, kPopupZ);
    m_question = popup;
}

void P3_PauseLayer::dropQuestion() {
    if (m_question == nullptr) {
        return;
    }
    // The question is still running its own yes button: it lives to the end of the frame.
    m_question->retain();
    m_question->autorelease();
    removeLayer(m_question);
    m_question = nullptr;
}

bool P3_PauseLayer::OnClick_Menu(TouchSprite* /*sender*/, engine2d::Touch* /*touch*/,
                                 tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    if (!isTouchEnabled() || !inside) {
        return false;
    }
    if (event == CLICK_EVENT_ENDED) {
        app().playSoundEffect("BTN_CLICK");
        askOwner("gamegiveup", &P3_PauseLayer::quitToMenu);
    }
    return true;
}

void P3_PauseLayer::quitToMenu() {
    m_question = nullptr;
    m_owner->OnClick_Quit_End();
}

bool P3_PauseLayer::OnClick_Retry(TouchSprite* /*sender*/, engine2d::Touch* /*touch*/,
                                  tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    if (!isTouchEnabled() || !inside) {
        return false;
    }
    if (event == CLICK_EVENT_ENDED) {
        app().playSoundEffect("BTN_CLICK");
        askOwner("gameretry", &P3_PauseLayer::gameRetry);
    }
    return true;
}

void P3_PauseLayer::gameRetry() {
    hideMidAd();
    showAd(0);
    m_owner->unschedule(&Play3Scene::changeGameSt);
    m_owner->hideEffectLayer();
    // Keeps the overlay alive while it takes itself off the owner.
    const engine2d::RefPtr<P3_PauseLayer> keep = this;
    OnClick_Hide_End();
    if (Play3Scene::m_gamemode == 0) {
        m_owner->resetRun();
    } else {
        m_owner->stopGame();
        m_owner->resetGame();
    }
}

void P3_PauseLayer::popCancel() {
    m_question = nullptr;
    hideMidAd();
    showAd(0);
}

bool P3_PauseLayer::OnClick_Continue(TouchSprite* /*sender*/, engine2d::Touch* /*touch*/,
                                     tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    if (!isTouchEnabled() || !inside) {
        return false;
    }
    if (event == CLICK_EVENT_ENDED) {
        app().playSoundEffect("BTN_CLICK");
        OnClick_Hide_End();
    }
    return true;
}

void P3_PauseLayer::OnClick_Hide_End() {
    dropQuestion();
    // The owner's resume takes the overlay off its layer stack.
    m_owner->setPaues(false);
}

void P3_PauseLayer::onKeyReleased(engine2d::KeyCode key, engine2d::Event* event) {
    if (key == engine2d::KeyCode::BACK && isKeyEnabled() && isActive()) {
        OnClick_Hide_End();
    }
    ZtLayer::onKeyReleased(key, event);
}

}  // namespace gridora
