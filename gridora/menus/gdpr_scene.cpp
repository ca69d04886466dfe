/*
 * Asks the player for GDPR consent before the logo appears. When the country is known, init() puts
 * up the popup at once; when it is missing, checkCountry() decides after the transition into the
 * scene has finished. Agreeing stores the answer and fades to the logo, and closing the popup ends
 * the application. app().inConsentScene is true from init() until one of the ways to the logo
 * clears it.
 */
#include "gridora/menus/gdpr_scene.h"

#include <utility>

#include "engine2d/action/ActionInterval.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Layer.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/scene/Sprite.h"
#include "engine2d/scene/Transition.h"
#include "gridora/app/app_manager.h"
#include "gridora/menus/gdpr_manager.h"
#include "gridora/menus/logo.h"
#include "gridora/ui/gdpr_pop_layer.h"
#include "gridora/ui/scene_kit.h"
#include "gridora/ui/screen_layout.h"

namespace gridora {

namespace {

constexpr engine2d::Color4B kGrey(128, 128, 128, 255);
constexpr float kLoadingTurnSeconds = 1.0F;

void addPicture(engine2d::Node* board, const char* file, float x, float y) {
    engine2d::Sprite* picture = kit::picture(file);
    picture->setPosition(x, y);
    board->addChild(picture);
}

}  // namespace

engine2d::Scene* GdprScene::scene() {
    engine2d::Scene* scene = engine2d::Scene::create();
    GdprScene* layer = GdprScene::create();
    scene->addChild(layer);
    app().setMainLayer(layer);
    return scene;
}

GdprScene* GdprScene::create() {
    auto* layer = new GdprScene();
    return engine2d::autoreleased(layer, layer->init());
}

GdprScene::~GdprScene() {
    unschedule(&GdprScene::checkCountry);
    // The next scene's layer may already be registered as the main layer when this one is
    // destroyed, so the call names the layer that is to be forgotten.
    AppManager::forgetMainLayer(this);
}

bool GdprScene::init() {
    if (!ZtLayer::initWithColor(engine2d::Color4B(0, 0, 0, 0))) {
        return false;
    }
    app().inConsentScene = true;
    setTouchEnabled(true);
    setKeyEnabled(true);
    engine2d::LayerColor* black = kit::screenRect(engine2d::Color4B(0, 0, 0, 0));
    black->setName("black");
    addChild(black);
    if (GdprManager::getInstance()->isCountryMissing()) {
        m_loading = kit::screenRect(kGrey);
        m_loading->setName("loading");
        engine2d::Sprite* wheel = kit::picture("gdpr/loading.webp");
        wheel->setPosition(screen::kCentreX, screen::kCentreY);
        // A full turn ends where it began, so repeating it spins the wheel without a jump.
        wheel->runAction(
            engine2d::RepeatForever::create(engine2d::RotateBy::create(kLoadingTurnSeconds, -360)));
        m_loading->addChild(wheel);
        m_loading->setVisible(false);
        addChild(m_loading);
    } else {
        showConsentPopup();
    }
    return true;
}

// The pictures are placed in the coordinates of the popup's board. The popup is returned without
// an answer button and not yet added to a layer: the caller does both, as showConsentPopup()
// shows.
GdprPopLayer* gdprBoardPopup(const char* title, float titleX, const char* content,
                             PopCallback learnMore) {
    GdprPopLayer* popup = GdprPopLayer::create();
    engine2d::Node* board = popup->getBoard();
    addPicture(board, title, titleX, 412);
    addPicture(board, content, 225, 280);
    popup->addExtraBtn("gdpr/learnmore.webp", 380, 185, std::move(learnMore))
        ->setName("gdpr/learnmore.webp");
    return popup;
}

void GdprScene::showConsentPopup() {
    GdprPopLayer* popup = gdprBoardPopup("gdpr/title_gdpr.webp", 215, "gdpr/content_gdpr.webp",
                                         PopCallback(this, &GdprScene::onClick_Detail));
    popup->addOkBtn("gdpr/bt_agree_a.webp", 225, 88, this, &GdprScene::onClick_Agree_Start)
        ->setName("gdpr/bt_agree_a.webp");
    popup->setHideClickFunc(this, &GdprScene::onClick_NoAgree_End);
    addLayer(popup, true, 0);
    m_popup = popup;
}

void GdprScene::onEnterTransitionDidFinish() {
    ZtLayer::onEnterTransitionDidFinish();
    // Started only now, so that checkCountry() cannot replace the scene while the transition into
    // it is still running.
    schedule(&GdprScene::checkCountry, 1.0F / 60.0F);
}

void GdprScene::onExitTransitionDidStart() {
    // Stopped as soon as the scene begins to leave, so that the check cannot ask for a second
    // scene change during the transition.
    unschedule(&GdprScene::checkCountry);
    ZtLayer::onExitTransitionDidStart();
}

void GdprScene::checkCountry(float /*dt*/) {
    GdprManager& gdpr = *GdprManager::getInstance();
    // With a known country init() has already shown the popup. Past this test m_loading is set,
    // since init() creates it under the same condition.
    if (!gdpr.isCountryMissing()) {
        return;
    }
    unschedule(&GdprScene::checkCountry);
    if (gdpr.isConsentNeeded()) {
        m_loading->setVisible(false);
        showConsentPopup();
        return;
    }
    // Cleared before Logo::scene() builds the logo, so that the logo starts outside the consent
    // state.
    app().inConsentScene = false;
    engine2d::Director::getInstance()->replaceScene(
        engine2d::TransitionFade::create(kToLogoSeconds, Logo::scene()));
}

void GdprScene::onClick_Agree_Start() {
    GdprManager::getInstance()->setAgree();
    app().inConsentScene = false;
    engine2d::Director::getInstance()->replaceScene(
        engine2d::TransitionFade::create(kToLogoSeconds, Logo::scene()));
}

void GdprScene::onClick_NoAgree_End() {
    engine2d::Director::getInstance()->end();
}

void GdprScene::onClick_Detail() {
    GdprManager::getInstance()->goDetailView();
}

void GdprScene::onKeyReleased(engine2d::KeyCode key, engine2d::Event* event) {
    // Here the back key ends the application only when the country is not a listed one, which
    // includes a missing country. For a listed country the key just goes on to ZtLayer.
    if (key == engine2d::KeyCode::BACK && isKeyEnabled() && isActive() &&
        !GdprManager::getInstance()->isEu()) {
        engine2d::Director::getInstance()->end();
    }
    ZtLayer::onKeyReleased(key, event);
}

}  // namespace gridora
