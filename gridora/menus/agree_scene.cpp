#include "gridora/menus/agree_scene.h"

#include <array>
#include <cstdio>

#include "engine2d/platform/FileUtils.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Label.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/scene/ScrollView.h"
#include "engine2d/scene/Sprite.h"
#include "engine2d/scene/Transition.h"
#include "gridora/app/app_manager.h"
#include "gridora/host/host_calls.h"
#include "gridora/menus/cross_manager.h"
#include "gridora/menus/gdpr_manager.h"
#include "gridora/menus/gdpr_scene.h"
#include "gridora/menus/logo.h"
#include "gridora/ui/scene_kit.h"
#include "gridora/ui/ui_sound.h"

namespace gridora {

using engine2d::Vec2;

namespace {

constexpr engine2d::Size kPanelSize(480, 300);
constexpr float kPanelOffsetY = 250;
constexpr engine2d::Size kViewSize(438, 258);
constexpr float kViewInset = 21;
constexpr float kTextSize = 20;
constexpr float kScrollBarWidth = 4;
constexpr float kScrollBarCorner = 2;
constexpr Vec2 kBoxOnPanel(240, -50);
constexpr Vec2 kMarkOnBox(13, 17);
constexpr const char* kBoxPicture = "agree/notice_check_00.png";
constexpr const char* kMarkPicture = "agree/notice_check_01.png";
constexpr engine2d::Color3B kPressedTint(207, 202, 95);
constexpr std::uint8_t kPressedOpacity = 200;
constexpr float kPressedScale = 1.01F;
constexpr float kToGdprSeconds = 0.5F;
constexpr float kToLogoSeconds = 1.0F;

}  // namespace

engine2d::Scene* AgreeScene::scene() {
    engine2d::Scene* scene = engine2d::Scene::create();
    AgreeScene* layer = AgreeScene::create();
    scene->addChild(layer);
    app().setMainLayer(layer);
    return scene;
}

AgreeScene* AgreeScene::create() {
    auto* layer = new AgreeScene();
    return engine2d::autoreleased(layer, layer->init());
}

AgreeScene::AgreeScene()
    : m_texts(engine2d::FileUtils::getInstance()->getValueMapFromFile(kTextsFile)) {}

AgreeScene::~AgreeScene() {
    unschedule(&AgreeScene::agreeEndTime);
    AppManager::forgetMainLayer(this);
}

bool AgreeScene::init() {
    if (!ZtLayer::initWithColor(engine2d::Color4B(0, 0, 0, 0))) {
        return false;
    }
    app().inConsentScene = true;
    setTouchEnabled(true);
    setKeyEnabled(true);
    const engine2d::Size visible = engine2d::Director::getInstance()->getVisibleSize();
    engine2d::Node* service = addPanel(visible.width / 2, visible.height / 2 + kPanelOffsetY,
                                       kServiceFirst, kServiceLast);
    m_serviceView = dynamic_cast<engine2d::ScrollView*>(service->getChildByName("terms"));
    m_serviceBox = addCheckBox(service, &AgreeScene::onClick_Agree, m_serviceMark);
    engine2d::Node* privacy =
        addPanel(visible.width / 2, kPanelOffsetY, kPrivacyFirst, kPrivacyLast);
    m_privacyView = dynamic_cast<engine2d::ScrollView*>(privacy->getChildByName("terms"));
    addCheckBox(privacy, &AgreeScene::onClick_Agree2, m_privacyMark);
    sendTrackerScreenInfo("AGREE");
    return true;
}

std::string AgreeScene::text(int number) const {
    std::array<char, 32> key{};
    std::snprintf(key.data(), key.size(), kTextKey, number);
    const auto found = m_texts.find(key.data());
    return found != m_texts.end() ? found->second.asString() : std::string();
}

engine2d::Node* AgreeScene::addPanel(float x, float y, int first, int last) {
    engine2d::Node* panel = makePopupPanel();
    panel->setName("common/popup.png");
    panel->setContentSize(kPanelSize);
    panel->setPosition(x, y);
    addChild(panel);

    engine2d::ScrollView* view = engine2d::ScrollView::create(kViewSize);
    view->setName("terms");
    view->setAnchorPoint(Vec2(0, 0));
    view->setPosition(kViewInset, kViewInset);
    view->setBounceEnabled(true);
    view->setScrollBarEnabled(true);
    view->setScrollBarWidth(kScrollBarWidth);
    view->setScrollBarPositionFromCorner(Vec2(kScrollBarCorner, kScrollBarCorner));
    view->setScrollBarColor(engine2d::Color3B(255, 255, 255));
    panel->addChild(view);

    // Stacked from the bottom, the last text first, so that the first one ends on top.
    float height = 0;
    for (int number = last; number >= first; --number) {
        engine2d::Label* label = engine2d::Label::createWithSystemFont(text(number), "", kTextSize);
        label->setName("text " + std::to_string(number));
        label->setTextColor(engine2d::Color4B(0, 0, 0, 255));
        label->setDimensions(kViewSize.width, 0);
        label->setAnchorPoint(Vec2(0.5F, 0));
        label->setPosition(kViewSize.width / 2, height);
        view->addChild(label);
        height += label->getContentSize().height;
    }
    view->setInnerContainerSize(engine2d::Size(kViewSize.width, height));
    view->setContentOffset(Vec2(0, kViewSize.height - height));
    return panel;
}

TouchSprite* AgreeScene::addCheckBox(engine2d::Node* panel, ClickHandler<AgreeScene> handler,
                                     engine2d::Sprite*& mark) {
    engine2d::Sprite* pressed = kit::picture(kBoxPicture);
    pressed->setColor(kPressedTint);
    pressed->setOpacity(kPressedOpacity);
    pressed->setScale(kPressedScale);
    TouchSprite* box =
        TouchSprite::createWithNodes(kit::picture(kBoxPicture), pressed, nullptr, this, handler);
    box->setName(kBoxPicture);
    box->setPosition(kBoxOnPanel);
    panel->addChild(box);
    mark = kit::picture(kMarkPicture);
    mark->setPosition(kMarkOnBox);
    mark->setVisible(false);
    box->addChild(mark);
    return box;
}

bool AgreeScene::onClick_Agree(TouchSprite* /*sender*/, engine2d::Touch* /*touch*/,
                               tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    return kit::onRelease(*this, event, inside, [this] { toggle(m_serviceAgreed, m_serviceMark); });
}

bool AgreeScene::onClick_Agree2(TouchSprite* /*sender*/, engine2d::Touch* /*touch*/,
                                tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    return kit::onRelease(*this, event, inside, [this] { toggle(m_privacyAgreed, m_privacyMark); });
}

void AgreeScene::toggle(bool& agreed, engine2d::Sprite* mark) {
    playButtonClick();
    agreed = !agreed;
    mark->setVisible(agreed);
    // Ticked, unticked and ticked again within the half second: still one timer, one scene.
    if (m_serviceAgreed && m_privacyAgreed && !m_timerStarted) {
        m_timerStarted = true;
        scheduleOnce(&AgreeScene::agreeEndTime, kAgreeDelay);
    }
}

void AgreeScene::agreeEndTime(float /*dt*/) {
    setTouchEnabled(false);
    unschedule(&AgreeScene::agreeEndTime);
    AppManager& manager = app();
    manager.setAgree(true);
    engine2d::Director* director = engine2d::Director::getInstance();
    if (GdprManager::getInstance()->isConsentNeeded()) {
        director->replaceScene(
            engine2d::TransitionFade::create(kToGdprSeconds, GdprScene::scene()));
    } else {
        manager.inConsentScene = false;
        director->replaceScene(engine2d::TransitionFade::create(kToLogoSeconds, Logo::scene()));
    }
    CrossManager::getInstance()->setNotiOnKoreanAppname(manager.getstringDataStr("appname"));
}

void AgreeScene::onKeyReleased(engine2d::KeyCode key, engine2d::Event* event) {
    if (key == engine2d::KeyCode::BACK && isKeyEnabled() && isActive()) {
        engine2d::Director::getInstance()->end();
    }
    ZtLayer::onKeyReleased(key, event);
}

}  // namespace gridora
