/*
 * Shows the logo picture while timer() counts the seconds, then lets leave() pick the next scene.
 * The constructor schedules the timer; init() fills the screen and calls connectDoor(). leave()
 * tries the more-games page first and falls back on the title.
 */
#include "gridora/menus/logo.h"

#include "engine2d/scene/Director.h"
#include "engine2d/scene/Layer.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/scene/Sprite.h"
#include "engine2d/scene/Transition.h"
#include "gridora/app/app_manager.h"
#include "gridora/host/host_calls.h"
#include "gridora/menus/cross_manager.h"
#include "gridora/menus/menu_links.h"
#include "gridora/ui/scene_kit.h"

namespace gridora {

engine2d::Scene* Logo::scene() {
    engine2d::Scene* scene = engine2d::Scene::create();
    Logo* layer = Logo::create();
    scene->addChild(layer);
    app().setMainLayer(layer);
    return scene;
}

Logo* Logo::create() {
    auto* layer = new Logo();
    return engine2d::autoreleased(layer, layer->init());
}

Logo::Logo() {
    schedule(&Logo::timer, kTickSeconds);
}

Logo::~Logo() {
    unschedule(&Logo::timer);
    AppManager::forgetMainLayer(this);
}

bool Logo::init() {
    if (!ZtLayer::initWithColor(engine2d::Color4B(0, 0, 0, 0))) {
        return false;
    }
    const engine2d::Size visible = engine2d::Director::getInstance()->getVisibleSize();
    engine2d::LayerColor* white = kit::screenRect(engine2d::Color4B(255, 255, 255, 255));
    white->setName("white");
    addChild(white);
    engine2d::Sprite* logo = kit::picture("logo/logo_m.png");
    logo->setPosition(visible.width / 2, visible.height / 2);
    addChild(logo);
    app().connectDoor();
    sendTrackerScreenInfo("LOGO");
    return true;
}

void Logo::timer(float /*dt*/) {
    // The old value is compared, so ticks 0 and 1 pass and the third call, after about three
    // seconds, leaves. The count runs on past kLeaveTick, so leave() is called once even if the
    // timer fires again during the transition.
    if (m_ticks++ == kLeaveTick) {
        leave();
    }
}

void Logo::leave() {
    setTouchEnabled(false);
    AppManager& manager = app();
    engine2d::Director* director = engine2d::Director::getInstance();
    // The lottery is drawn only when the rest allows the page: never on the first launch, never
    // before an invitation found at sign-in.
    engine2d::Scene* more = nullptr;
    if (!manager.invitedAtLogin && manager.getPlayCnt() > 1) {
        more = moreGamesSceneIfAllowed();
    }
    if (more != nullptr) {
        director->replaceScene(engine2d::TransitionFade::create(kLeaveSeconds, more));
        // This also clears the stored promotion queue, so the title does not follow the more-games
        // page with promotion popups.
        CrossManager::getInstance()->setCrossCDNEnable(false);
        return;
    }
    if (engine2d::Scene* title = AppManager::newTitleScene()) {
        director->replaceScene(engine2d::TransitionSlideInR::create(kLeaveSeconds, title));
    }
}

}  // namespace gridora
