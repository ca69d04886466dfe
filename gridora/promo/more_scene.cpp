/*
 * Builds a full-screen page of game icons from the list MoreManager fills, and turns presses into
 * store visits or a fade to the title. scene() creates the layer and registers it; init() fills
 * m_games once and tags each icon with its index there, so the list must keep its order while the
 * icons stand. The click handlers hand their work to kit::onRelease, and the start button, the
 * close button and the back key meet in toTitle().
 */
#include "gridora/promo/more_scene.h"

#include <algorithm>

#include "engine2d/scene/Director.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/scene/Sprite.h"
#include "engine2d/scene/Transition.h"
#include "gridora/app/app_manager.h"
#include "gridora/host/host_calls.h"
#include "gridora/menus/cross_manager.h"
#include "gridora/ui/image_downloader.h"
#include "gridora/ui/scene_kit.h"
#include "gridora/ui/screen_layout.h"
#include "gridora/ui/ui_sound.h"

namespace gridora {

namespace {

constexpr float kFirstRowY = 600;
constexpr float kRowStep = 135;
constexpr float kColumnStep = 150;
constexpr engine2d::Vec2 kMorePlace(130, 70);
constexpr engine2d::Vec2 kStartPlace(350, 70);
constexpr engine2d::Vec2 kClosePlace(440, 760);

// A kept picture, or an empty sprite of its name when it is gone or does not decode.
engine2d::Sprite* keptPicture(const std::string& file) {
    engine2d::Sprite* sprite = ImageNotificationCenter::getSpriteFromWriteablePath(file);
    if (sprite == nullptr) {
        // Callers use the result without a null check, so a missing picture still yields a sprite.
        // Its size may be zero, which fitInto() and init() test before dividing.
        sprite = engine2d::Sprite::create();
    }
    sprite->setName(file);
    return sprite;
}

// Scales node so that it fits a square of `side`, keeping its shape.
void fitInto(engine2d::Node* node, float side) {
    const engine2d::Size size = node->getContentSize();
    if (size.width > 0 && size.height > 0) {
        // The smaller ratio is taken so that neither side overflows: a 220 by 110 picture with
        // side 110 gets min(0.5, 1) = 0.5 and covers 110 by 55.
        node->setScale(std::min(side / size.width, side / size.height));
    }
}

}  // namespace

engine2d::Scene* MoreScene::scene() {
    engine2d::Scene* scene = engine2d::Scene::create();
    MoreScene* layer = MoreScene::create();
    scene->addChild(layer);
    app().setMainLayer(layer);
    return scene;
}

MoreScene* MoreScene::create() {
    auto* layer = new MoreScene();
    return engine2d::autoreleased(layer, layer->init());
}

MoreScene::~MoreScene() {
    // Counterpart of setMainLayer() in scene(): the layer must not stay registered once it is
    // destroyed.
    AppManager::forgetMainLayer(this);
}

engine2d::Vec2 MoreScene::iconPosition(int index) {
    // Rows fill from left to right, and later rows have a smaller y. Index 5 gives column 2, row
    // 1: 150 right of the centre, at 600 - 135 = 465. The twelfth icon, index 11, stands at y 195.
    const int column = index % kColumns;
    const int row = index / kColumns;
    return {screen::kCentreX + static_cast<float>(column - 1) * kColumnStep,
            kFirstRowY - static_cast<float>(row) * kRowStep};
}

bool MoreScene::init() {
    if (!ZtLayer::initWithColor(engine2d::Color4B(255, 255, 255, 255))) {
        return false;
    }
    setTouchEnabled(true);
    setKeyEnabled(true);
    MorePictures pictures;
    MoreManager::getInstance()->getIconlist(m_games, pictures);

    engine2d::Sprite* background = keptPicture(pictures.background);
    const engine2d::Size size = background->getContentSize();
    if (size.width > 0 && size.height > 0) {
        // Unlike fitInto(), each axis gets its own scale, so the background fills the design area
        // even if its shape changes.
        background->setScale(screen::kDesignWidth / size.width,
                             screen::kDesignHeight / size.height);
    }
    background->setPosition(screen::kCentreX, screen::kCentreY);
    addChild(background);

    for (int i = 0; i < static_cast<int>(m_games.size()); ++i) {
        const engine2d::Vec2 place = iconPosition(i);
        engine2d::Sprite* frame = keptPicture(pictures.iconBack);
        fitInto(frame, kIconSide);
        frame->setPosition(place);
        addChild(frame);
        TouchSprite* icon = addButton(m_games[static_cast<std::size_t>(i)].icon, place.x, place.y,
                                      &MoreScene::onClick_Icon);
        icon->setTag(i);
        // The icon is fitted to 99, a tenth less than its frame's 110, so the frame can show
        // around it.
        fitInto(icon, kIconSide * 0.9F);
    }
    addButton(pictures.more, kMorePlace.x, kMorePlace.y, &MoreScene::onClick_More);
    addButton(pictures.start, kStartPlace.x, kStartPlace.y, &MoreScene::onClick_Start);
    // The close picture is optional; its button shares the start button's handler, so both lead to
    // the title.
    if (!pictures.close.empty()) {
        addButton(pictures.close, kClosePlace.x, kClosePlace.y, &MoreScene::onClick_Start);
    }
    return true;
}

TouchSprite* MoreScene::addButton(const std::string& file, float x, float y,
                                  ClickHandler<MoreScene> handler) {
    TouchSprite* button =
        TouchSprite::createWithNodes(keptPicture(file), nullptr, nullptr, this, handler);
    button->setName(file);
    button->setSelectedImageAutoCreate();
    button->setPosition(x, y);
    addChild(button);
    return button;
}

bool MoreScene::onClick_Icon(TouchSprite* /*sender*/, engine2d::Touch* /*touch*/,
                             tagCLICK_EVENT_ID event, int tag, bool inside) {
    // The tag indexes m_games in the lambda below, so a value outside the list is refused first.
    if (tag < 0 || tag >= static_cast<int>(m_games.size())) {
        return false;
    }
    return kit::onRelease(*this, event, inside, [this, tag] {
        playButtonClick();
        CrossManager::cross_goMarketApp(host::kStoreKind,
                                        m_games[static_cast<std::size_t>(tag)].package);
    });
}

bool MoreScene::onClick_More(TouchSprite* /*sender*/, engine2d::Touch* /*touch*/,
                             tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    return kit::onRelease(*this, event, inside, [] {
        playButtonClick();
        goGoogleZentor();
    });
}

bool MoreScene::onClick_Start(TouchSprite* /*sender*/, engine2d::Touch* /*touch*/,
                              tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    return kit::onRelease(*this, event, inside, [this] {
        playButtonClick();
        toTitle();
    });
}

void MoreScene::toTitle() {
    // One way out: a second press during the fade would start a second title.
    if (m_leaving) {
        return;
    }
    if (engine2d::Scene* title = AppManager::newTitleScene()) {
        // Set only once a title scene exists: without one the page stays usable and a later press
        // can try again.
        m_leaving = true;
        setTouchEnabled(false);
        engine2d::Director::getInstance()->replaceScene(
            engine2d::TransitionFade::create(kToTitleSeconds, title));
    }
}

void MoreScene::onKeyReleased(engine2d::KeyCode key, engine2d::Event* event) {
    if (key == engine2d::KeyCode::BACK && isKeyEnabled()) {
        toTitle();
    }
    ZtLayer::onKeyReleased(key, event);
}

}  // namespace gridora
