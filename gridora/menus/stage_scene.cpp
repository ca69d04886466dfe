/*
 * Lets the player choose a level and a mark, X or O, for a single game and then starts it. init()
 * reads the total points and the last cleared level from the save data, builds the panels and mark
 * buttons and lets change_Data() fill in what depends on the choice. The handlers change
 * m_selectedLevel or m_markO and call change_Data() again, so these two members are the whole
 * state of the choice. The start button leads to PlayScene, the menu button and the back key to
 * the title.
 */
#include "gridora/menus/stage_scene.h"

#include <algorithm>
#include <string>

#include "engine2d/action/ActionInterval.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Label.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/scene/Sprite.h"
#include "engine2d/scene/Transition.h"
#include "gridora/app/app_manager.h"
#include "gridora/host/host_calls.h"
#include "gridora/menus/title_scene.h"
#include "gridora/play/game_data.h"
#include "gridora/play/play_flow.h"
#include "gridora/play/play_scene.h"
#include "gridora/ui/scene_kit.h"
#include "gridora/ui/ui_sound.h"
#include "gridora/util/ztutils.h"

namespace gridora {

using engine2d::Touch;
using engine2d::Vec2;

namespace {

constexpr float kFadeSeconds = 0.5F;
constexpr float kBackKeyDelay = 0.5F;
constexpr float kMarkerBlinkSeconds = 0.5F;
constexpr float kMarkerPauseSeconds = 0.01F;
// The marker stands this much higher than the panel it marks.
constexpr float kMarkerRaise = 2;
constexpr float kLabelRaise = 8;
constexpr float kTotalFontSize = 24;
constexpr float kPointsFontSize = 26;
constexpr engine2d::Color4B kTotalColour(218, 202, 55, 255);
constexpr engine2d::Color4B kChosenColour(255, 255, 255, 255);
constexpr engine2d::Color4B kOtherColour(99, 107, 109, 255);

std::string pointsText(int32_t points) {
    return std::to_string(points) + "P";
}

}  // namespace

engine2d::Scene* StageScene::scene() {
    engine2d::Scene* scene = engine2d::Scene::create();
    StageScene* layer = StageScene::create();
    scene->addChild(layer);
    app().setMainLayer(layer);
    return scene;
}

StageScene* StageScene::create() {
    auto* layer = new StageScene();
    return engine2d::autoreleased(layer, layer->init());
}

StageScene::StageScene() = default;

StageScene::~StageScene() {
    unschedule(&StageScene::backKeyTimer);
    AppManager::forgetMainLayer(this);
}

// Levels count from 0, and -1 means that none is cleared. The clamp keeps a stored value from
// pointing at levels that do not exist: anything above the last level reads as the last, anything
// below -1 as -1.
int32_t StageScene::clearedLevel(int32_t stored) {
    return std::clamp(stored, -1, kLevels - 1);
}

// Three panels stand in a row and the rows run downwards: level 4 is row 1, column 1 and lands at
// (241, 465).
Vec2 StageScene::panelPosition(int level) {
    const int row = level / 3;
    const int column = level % 3;
    return {103.0F + 138.0F * static_cast<float>(column),
            577.0F - 112.0F * static_cast<float>(row)};
}

bool StageScene::init() {
    if (!ZtLayer::initWithColor(engine2d::Color4B(0, 0, 0, 0))) {
        return false;
    }
    setTouchEnabled(true);
    setKeyEnabled(true);

    m_background = kit::picture("stage/bg.png");
    m_background->setAnchorPoint(Vec2(0, 0));
    m_background->setPosition(0, 0);
    addChild(m_background);

    engine2d::Label* total = engine2d::Label::createWithSystemFont(
        ztutils::clarify_number(app().getSaveData().getSingleWinPoint()), "", kTotalFontSize);
    total->setName("total");
    total->setTextColor(kTotalColour);
    // The anchor at the right edge keeps the end of the number at x = 437, so a longer number
    // grows to the left.
    total->setAnchorPoint(Vec2(1, 0.5F));
    total->setPosition(437, 699);
    m_background->addChild(total);

    TouchSprite* back = TouchSprite::create("common/back_btn.png", "common/back_btn_down.png",
                                            nullptr, this, &StageScene::onClick_Menu);
    back->setName("common/back_btn.png");
    back->setPosition(46, 701);
    m_background->addChild(back);

    const int32_t cleared = clearedLevel(app().getSaveData().getSingleClearLv());
    // Chooses the level after the last cleared one: with none cleared (-1) that is level 0, and
    // with all cleared the last level is chosen. It must be set before buildLevels(), which puts
    // the marker on it.
    m_selectedLevel = std::min(cleared + 1, kLevels - 1);
    buildLevels(cleared);
    buildMarks();
    sendTrackerScreenInfo("STAGE");
    // Comes after buildMarks(), because it writes to the buttons and labels made there.
    change_Data();
    return true;
}

void StageScene::buildLevels(int32_t cleared) {
    for (int i = 0; i < kLevels; ++i) {
        TouchSprite* panel = kit::button("stage/lv_panel.png", this, &StageScene::onClick_Stage);
        panel->setDisabledImageAutoCreate();
        // The tag comes back to onClick_Stage() as the level, counted from 0, while the label
        // below shows it counted from 1.
        panel->setTag(i);
        panel->setPosition(panelPosition(i));
        m_background->addChild(panel);
        const engine2d::Size size = panel->getContentSize();
        engine2d::Label* label = kit::numberLabel("fonts/num_0.fnt", "x" + std::to_string(i + 1));
        label->setPosition(size.width / 2, size.height / 2 + kLabelRaise);
        panel->addChild(label);
        // Clearing a level opens the next one.
        const bool locked = i > cleared + 1;
        // With cleared = 2, level 3 is open and level 4 is the first locked one; with cleared = -1
        // only level 0 is open.
        if (locked) {
            engine2d::Sprite* lock = kit::picture("stage/lock.png");
            lock->setAnchorPoint(Vec2(1, 0));
            lock->setPosition(size.width, 0);
            panel->addChild(lock);
        }
        // Disabling the panel is what keeps a locked level from being chosen, as onClick_Stage()
        // does not test for it.
        panel->setEnabled(!locked);
        m_panels[static_cast<std::size_t>(i)] = panel;
    }
    m_marker = kit::picture("stage/lv_select.png");
    m_marker->setPosition(panelPosition(m_selectedLevel) + Vec2(0, kMarkerRaise));
    m_background->addChild(m_marker);
    m_marker->runAction(engine2d::RepeatForever::create(
        engine2d::Sequence::create(engine2d::Blink::create(kMarkerBlinkSeconds, 1),
                                   engine2d::DelayTime::create(kMarkerPauseSeconds))));
}

void StageScene::buildMarks() {
    auto mark = [this](const std::string& file, float x, ClickHandler<StageScene> handler) {
        TouchSprite* button = kit::button(file, this, handler);
        button->setPosition(x, 186);
        m_background->addChild(button);
        return button;
    };
    // Each mark is a pair of buttons on the same spot with the same handler. change_Data() shows
    // one of the two, so pressing a mark that is already chosen just sets the same value again.
    m_xChosen = mark("stage/x_1.png", 146, &StageScene::onClick_Stone_X);
    m_xNotChosen = mark("stage/x_2.png", 146, &StageScene::onClick_Stone_X);
    m_oChosen = mark("stage/o_1.png", 335, &StageScene::onClick_Stone_O);
    m_oNotChosen = mark("stage/o_2.png", 335, &StageScene::onClick_Stone_O);

    auto points = [this](const char* name, float x) {
        engine2d::Label* label = engine2d::Label::createWithSystemFont("", "", kPointsFontSize);
        label->setName(name);
        label->setAnchorPoint(Vec2(0.5F, 0.5F));
        label->setPosition(x, 129);
        m_background->addChild(label);
        return label;
    };
    // Both labels start empty; their text and colour come from change_Data().
    m_xPoints = points("points_x", 146);
    m_oPoints = points("points_o", 335);

    TouchSprite* start = TouchSprite::create("stage/start_btn.png", "stage/start_btn_down.png",
                                             nullptr, this, &StageScene::onClick_Start);
    start->setName("stage/start_btn.png");
    start->setPosition(240, 53);
    m_background->addChild(start);
}

// Brings the points, buttons and colours into line with m_selectedLevel and m_markO, and must run
// after a change of either. The points for X are asked for with kStoneFirst and those for O with
// kStoneSecond, because X moves first. With m_markO false, m_xChosen and m_oNotChosen are visible
// and the X points have kChosenColour.
void StageScene::change_Data() {
    m_xPoints->setString(pointsText(play_flow::singleWinPoints(m_selectedLevel, kStoneFirst)));
    m_oPoints->setString(pointsText(play_flow::singleWinPoints(m_selectedLevel, kStoneSecond)));
    m_xChosen->setVisible(!m_markO);
    m_oNotChosen->setVisible(!m_markO);
    m_xNotChosen->setVisible(m_markO);
    m_oChosen->setVisible(m_markO);
    m_xPoints->setTextColor(m_markO ? kOtherColour : kChosenColour);
    m_oPoints->setTextColor(m_markO ? kChosenColour : kOtherColour);
}

// --- buttons --------------------------------------------------------------------------------

bool StageScene::onClick_Stage(TouchSprite* /*sender*/, Touch* /*touch*/, tagCLICK_EVENT_ID event,
                               int tag, bool inside) {
    return kit::onRelease(*this, event, inside, [this, tag] {
        playButtonClick();
        // The clamp keeps the level within the panels for panelPosition() and the points, whatever
        // tag arrives.
        m_selectedLevel = std::clamp(tag, 0, kLevels - 1);
        m_marker->setPosition(panelPosition(m_selectedLevel) + Vec2(0, kMarkerRaise));
        change_Data();
    });
}

bool StageScene::onClick_Stone_X(TouchSprite* /*sender*/, Touch* /*touch*/, tagCLICK_EVENT_ID event,
                                 int /*tag*/, bool inside) {
    return kit::onRelease(*this, event, inside, [this] {
        playButtonClick();
        m_markO = false;
        change_Data();
    });
}

bool StageScene::onClick_Stone_O(TouchSprite* /*sender*/, Touch* /*touch*/, tagCLICK_EVENT_ID event,
                                 int /*tag*/, bool inside) {
    return kit::onRelease(*this, event, inside, [this] {
        playButtonClick();
        m_markO = true;
        change_Data();
    });
}

bool StageScene::onClick_Start(TouchSprite* /*sender*/, Touch* /*touch*/, tagCLICK_EVENT_ID event,
                               int /*tag*/, bool inside) {
    return kit::onRelease(*this, event, inside, [this] {
        playButtonClick();
        PlaySettings& settings = app().playSettings;
        // X moves first.
        settings.firstMove = !m_markO;
        settings.level = m_selectedLevel;
        // Both are static members of PlayScene, so they and the settings are written before
        // PlayScene::scene() builds the new scene.
        PlayScene::m_gamemode = 0;
        PlayScene::m_game33Mode = 0;
        engine2d::Director::getInstance()->replaceScene(
            engine2d::TransitionFade::create(kFadeSeconds, PlayScene::scene()));
    });
}

bool StageScene::onClick_Menu(TouchSprite* /*sender*/, Touch* /*touch*/, tagCLICK_EVENT_ID event,
                              int /*tag*/, bool inside) {
    return kit::onRelease(*this, event, inside, [this] {
        playButtonClick();
        OnClick_Quit_End();
    });
}

// Called at once by the menu button and after kBackKeyDelay by the back key, so both ways out do
// the same.
void StageScene::OnClick_Quit_End() {
    showAd(0);
    engine2d::Director::getInstance()->replaceScene(
        engine2d::TransitionFade::create(kFadeSeconds, TitleScene::scene()));
}

// --- entering and the back key ----------------------------------------------------------------

void StageScene::onEnter() {
    ZtLayer::onEnter();
    // From here on onKeyReleased() obeys the back key; until the scene has been entered the key
    // starts no scene change.
    m_entered = true;
    showAd(0);
}

void StageScene::onKeyReleased(engine2d::KeyCode key, engine2d::Event* event) {
    if (key == engine2d::KeyCode::BACK && isKeyEnabled() && isActive() && m_entered) {
        // Touches are off for the half second until backKeyTimer() runs, so that no button can
        // start another scene change meanwhile.
        setTouchEnabled(false);
        scheduleOnce(&StageScene::backKeyTimer, kBackKeyDelay);
    }
    ZtLayer::onKeyReleased(key, event);
}

void StageScene::backKeyTimer(float /*dt*/) {
    unschedule(&StageScene::backKeyTimer);
    OnClick_Quit_End();
}

}  // namespace gridora
