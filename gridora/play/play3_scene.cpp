#include "gridora/play/play3_scene.h"

#include "engine2d/input/Touch.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/scene/Sprite.h"
#include "engine2d/scene/Transition.h"
#include "gridora/app/app_manager.h"
#include "gridora/engines/grd_engine.h"
#include "gridora/host/host_calls.h"
#include "gridora/play/game_data.h"
#include "gridora/play/p3_pause_layer.h"
#include "gridora/ui/pop_layer.h"
#include "gridora/util/ztutils.h"

namespace gridora {

using engine2d::Touch;

int32_t Play3Scene::m_gamemode = 0;

namespace {

constexpr float kCheckerInterval = 1.0F / 60.0F;
constexpr float kStartEffectSeconds = 1.8F;
constexpr float kClosingSeconds = 2.0F;
constexpr float kClosingDrawSeconds = 0.1F;
constexpr float kAiPollInterval = 0.1F;
constexpr float kAiDeadline = 15.0F;
constexpr int kPopupZ = 1000;
constexpr int kPauseZ = 900;

constexpr int32_t kResultFirstWon = 0;
constexpr int32_t kResultVersusDraw = 1;
constexpr int32_t kResultSecondWon = 2;
constexpr int32_t kResultSingleWon = 3;
constexpr int32_t kResultSingleDraw = 5;
constexpr int32_t kResultSingleLost = 6;

AppManager& app() {
    return *AppManager::sharedAppManager();
}

void playSound(const char* name) {
    app().playSoundEffect(name);
}

}  // namespace

engine2d::Scene* Play3Scene::scene() {
    engine2d::Scene* scene = engine2d::Scene::create();
    Play3Scene* layer = Play3Scene::create();
    scene->addChild(layer);
    app().setMainLayer(layer);
    return scene;
}

engine2d::Scene* Play3Scene::sceneInPlaceOfTitle() {
    app().playSettings.firstMove = true;
    return scene();
}

Play3Scene* Play3Scene::create() {
    auto* layer = new Play3Scene();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

Play3Scene::Play3Scene()
    : m_engine(std::make_unique<GrdEngine>(3, 3, 3)),
      m_game(std::make_unique<P3_GameData>(isSingle() ? PlayMode::Single : PlayMode::TwoPlayer)) {
    m_game->engine = m_engine.get();
    m_game->my->setUserInfo(&app().myInfo);
    m_game->opp->setUserInfo(&app().oppInfo);
    if (isSingle()) {
        m_game->opp->name = "Computer";
        m_game->opp->country = "com";
    } else {
        m_game->my->name = "1Player";
        m_game->opp->name = "2Player";
    }
    schedule(&Play3Scene::checkGameStateChangeTimer, kCheckerInterval);
    showAd(0);
}

Play3Scene::~Play3Scene() {
    unscheduleAllCallbacks();
    unscheduleUpdate();
    stopWarning(m_my, &Play3Scene::timewarnMyCB);
    stopWarning(m_opp, &Play3Scene::timewarnOppCB);
    if (AppManager* manager = AppManager::sharedAppManager()) {
        manager->holdHostAnswers = false;
        manager->removeZtPlayGameListener(this);
        if (manager->getMainLayer() == this) {
            manager->setMainLayer(nullptr);
        }
    }
    // The worker may still be thinking on the board: end it before the board goes.
    m_aiThread._stop();
    m_aiThread.Close();
}

bool Play3Scene::init() {
    if (!ZtLayer::initWithColor(engine2d::Color4B(0, 0, 0, 0))) {
        return false;
    }
    setTouchEnabled(true);
    setKeyEnabled(true);
    app().inPlayScene = true;
    buildElements();
    m_pauseLayer = P3_PauseLayer::create();
    m_pauseLayer->setOwner(this);
    scheduleUpdate();
    app().addZtPlayGameListener(this);
    sendTrackerInfo("PLAY", "GAME", "START", isSingle() ? "SINGLE3" : "2PLAYER3", 1);
    sendTrackerScreenInfo("PLAY3");
    omok_init();
    initGame();
    player_data_refresh();
    return true;
}

// --- new games ------------------------------------------------------------------------------

void Play3Scene::omok_init() {
    m_engine->O_init_ready();
    m_pending = false;
    m_shown.fill(false);
}

float Play3Scene::moveTime() const {
    return isSingle() ? P3_GameData::getSingleGameTime(m_points) : kTicTacToeTwoPlayerMoveTime;
}

void Play3Scene::initGameTime() {
    m_game->my->initGameTime();
    m_game->opp->initGameTime();
}

void Play3Scene::resetGameTime(float limit) {
    m_game->my->resetGameTime(limit);
    m_game->opp->resetGameTime(limit);
    if (isSingle()) {
        m_game->checkChangeGameTimeData(limit);
    }
}

void Play3Scene::setMarks(int32_t myStone) {
    m_game->my->stone = myStone;
    m_game->opp->stone = myStone == kStoneFirst ? kStoneSecond : kStoneFirst;
}

void Play3Scene::setMarksByFirstMoveFlag() {
    setMarks(app().playSettings.firstMove ? kStoneFirst : kStoneSecond);
}

void Play3Scene::initGame() {
    m_points = 0;
    m_round = 1;
    m_game->initGamedata();
    m_game->points = 0;
    m_game->lastLimit = 0.0F;
    m_game->myRetry = false;
    m_game->oppRetry = false;
    m_game->giveUp = false;
    if (isSingle()) {
        m_game->level = app().playSettings.level;
    }
    initGameTime();
    resetGameTime(moveTime());
    setMarksByFirstMoveFlag();
    m_game->turn = kStoneFirst;
    m_game->stateChanged = true;
}

void Play3Scene::resetGame() {
    m_game->setState(kStateStartDue);
    m_game->initGamedata();
    m_game->points = m_points;
    initGameTime();
    resetGameTime(moveTime());
    m_game->myRetry = false;
    m_game->oppRetry = false;
    m_game->giveUp = false;
    if (isSingle()) {
        setMarks(kStoneFirst);
    } else if (m_game->ended) {
        // The side that made the last move of the last game moves second now.
        setMarks(m_game->won ? kStoneSecond : kStoneFirst);
    } else {
        setMarksByFirstMoveFlag();
    }
    m_game->turn = kStoneFirst;
    m_game->stateChanged = true;
    m_cursor->setVisible(false);
}

void Play3Scene::resetRun() {
    m_points = 0;
    m_round = 1;
    m_game->lastLimit = 0.0F;
    m_game->points = 0;
    stopGame();
    resetGame();
}

void Play3Scene::stopGame() {
    unschedule(&Play3Scene::aiEndCheck);
    unschedule(&Play3Scene::aiTimerCheck);
    stopAiThread();
    omok_init();
    m_cursor->setVisible(false);
}

// --- the state checker ----------------------------------------------------------------------

void Play3Scene::checkGameStateChangeTimer(float /*dt*/) {
    if (!m_game->stateChanged) {
        return;
    }
    m_game->stateChanged = false;
    checkGameSt();
}

void Play3Scene::checkGameSt() {
    switch (m_game->state) {
        case kStateNew:
        case kStateHandshakeDone:
            hideEffectLayer();
            m_game->setState(kStateStartDue);
            break;
        case kStateStartDue:
            m_game->state = kStateStartEffect;
            showEffectLayer(0, 0);
            scheduleOnce(&Play3Scene::changeGameSt, kStartEffectSeconds);
            msgTurn();
            break;
        case kStateClosingVersus:
        case kStateClosingSingle:
            if (m_game->draw) {
                scheduleOnce(&Play3Scene::changeGameSt, kClosingDrawSeconds);
            } else {
                showFinalAni();
                scheduleOnce(&Play3Scene::changeGameSt, kClosingSeconds);
            }
            break;
        case kStateResultVersus:
            m_game->state = kStateResultShown;
            showResultVersus();
            break;
        case kStateResultSingle:
            m_game->state = kStateResultShown;
            showResultSingle();
            break;
        default:
            break;
    }
}

void Play3Scene::changeGameSt(float /*dt*/) {
    unschedule(&Play3Scene::changeGameSt);
    hideEffectLayer();
    switch (m_game->state) {
        case kStateStartEffect:
            player_data_refresh();
            m_game->setState(kStatePlaying);
            if (!m_game->gameStart()) {
                setBoardTouch(false);
                startAiThread(m_game->turn);
            }
            break;
        case kStateClosingVersus:
            m_closingLayer->setVisible(false);
            m_game->setState(kStateResultVersus);
            break;
        case kStateClosingSingle:
            m_closingLayer->setVisible(false);
            m_game->setState(kStateResultSingle);
            break;
        default:
            break;
    }
}

// --- turns ----------------------------------------------------------------------------------

void Play3Scene::player_turn() {
    if (!m_engine->O_is_end() && m_game->moveCount <= 8) {
        m_game->changeTurn();
        msgTurn();
        if (isSingle() && m_game->turn == m_game->opp->stone) {
            setBoardTouch(false);
            startAiThread(m_game->turn);
        }
    } else if (m_game->playing && !m_game->stopped) {
        // A ninth stone without a completed line is a draw.
        m_game->draw = m_engine->winner() == 0;
        m_game->gameEnd();
        m_game->setState(isSingle() ? kStateClosingSingle : kStateClosingVersus);
    }
    m_cursor->setVisible(false);
}

void Play3Scene::msgTurn() {
    if (isSingle()) {
        return;
    }
    playSound("TURN_CHANGE");
    std::string text = m_game->turn == m_game->my->stone ? "1Player" : "2Player";
    text += app().getstringDataStr("turn");
    text += "\n";
    ztutils::ReplaceString(text, "|", "\n");
    toast(text);
}

void Play3Scene::setTimeOver() {
    player_turn();
    showTimeOverNotice();
}

// --- the computer's move --------------------------------------------------------------------

void Play3Scene::startAiThread(int32_t code) {
    // The previous move's thread has ended or is ending: it set done before it let go.
    m_aiThread.Close();
    m_aiThread._init();
    m_aiThread.setEngine(m_engine.get());
    m_aiThread.setCode(code);
    m_aiThread.setResult(false);
    m_aiThread.setHandled(false);
    schedule(&Play3Scene::aiEndCheck, kAiPollInterval);
    m_aiThread.StartThread();
    scheduleOnce(&Play3Scene::aiTimerCheck, kAiDeadline);
}

void Play3Scene::aiEndCheck(float /*dt*/) {
    if (m_aiThread.isDone() && !m_aiThread.isHandled()) {
        m_aiThread.setHandled(true);
        unschedule(&Play3Scene::aiEndCheck);
        aiEndCallback();
    }
}

void Play3Scene::aiEndCallback() {
    unschedule(&Play3Scene::aiTimerCheck);
    if (m_aiThread.getResult()) {
        drawStone();
        ++m_game->moveCount;
        playSound("STONE_PUT");
        put_stone_ani(m_engine->O_get_lastY(), m_engine->O_get_lastX(), m_game->turn);
    }
    setBoardTouch(true);
    player_turn();
}

void Play3Scene::aiTimerCheck(float /*dt*/) {
    unschedule(&Play3Scene::aiTimerCheck);
    stopAiThread();
}

void Play3Scene::stopAiThread() {
    if (!m_aiThread.isDone()) {
        m_aiThread._stop();
    }
}

// --- input ----------------------------------------------------------------------------------

void Play3Scene::setBoardTouch(bool enabled) {
    m_board->setTouchEnable(enabled);
}

bool Play3Scene::acceptsButton(bool inside) const {
    return isTouchEnabled() && inside;
}

bool Play3Scene::onClick_BoardBack(TouchSprite* /*sender*/, Touch* touch, tagCLICK_EVENT_ID event,
                                   int /*tag*/, bool inside) {
    if (!isTouchEnabled() || m_game->state != kStatePlaying || !m_game->isMyturn()) {
        return false;
    }
    if (!inside) {
        m_cursor->setVisible(false);
        return false;
    }
    int row = 0;
    int column = 0;
    const bool free = cellAt(m_board->convertTouchToNodeSpace(touch), row, column) &&
                      m_engine->O_get_point(row, column) == 0;
    if (event == CLICK_EVENT_ENDED) {
        m_cursor->setVisible(false);
        if (free) {
            placeStone(row, column);
        }
        return true;
    }
    m_cursor->setVisible(free);
    if (free) {
        m_cursor->setPosition(cellCentre(row, column));
    }
    return true;
}

void Play3Scene::placeStone(int row, int column) {
    m_engine->O_put_stone(row, column, m_game->turn);
    playSound("STONE_PUT");
    drawStone();
    ++m_game->moveCount;
    put_stone_ani(row, column, m_game->turn);
    player_turn();
}

void Play3Scene::update(float dt) {
    bool myExpired = false;
    bool oppExpired = false;
    if (m_game->state == kStatePlaying) {
        myExpired = !m_game->my->checkGameTime(m_game->turn, dt);
        oppExpired = !m_game->opp->checkGameTime(m_game->turn, dt);
    }
    checkTimer();
    if (m_game->isMyturn()) {
        // The computer's clock runs for the display only; its move has the 15 s deadline.
        if (myExpired || (!isSingle() && oppExpired)) {
            setTimeOver();
        }
    }
}

// --- results --------------------------------------------------------------------------------

void Play3Scene::showResultVersus() {
    int value = kResultVersusDraw;
    if (!m_game->draw) {
        value = m_game->won ? kResultFirstWon : kResultSecondWon;
        playSound("WIN");
    }
    showEffectLayer(3, value);
}

void Play3Scene::showResultSingle() {
    int value = kResultSingleLost;
    if (m_game->draw) {
        ++m_round;
        m_points += 1;
        m_game->points = m_points;
        addSinglePointAni(1);
        value = kResultSingleDraw;
    } else if (m_game->won) {
        ++m_round;
        m_points += 5;
        m_game->points = m_points;
        addSinglePointAni(5);
        value = kResultSingleWon;
        playSound("WIN");
    } else {
        if (!app().getReviewClicked()) {
            app().setReviewPlayCnt(app().getReviewPlayCnt() + 1);
        }
        m_game->lastLimit = 0.0F;
        m_round = 1;
    }
    showEffectLayer(3, value);
}

bool Play3Scene::OnClick_playerresult_retry(TouchSprite* /*sender*/, Touch* /*touch*/,
                                            tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    if (!acceptsButton(inside)) {
        return false;
    }
    if (event == CLICK_EVENT_ENDED) {
        playSound("BTN_CLICK");
        if (isSingle()) {
            resetRun();
        } else {
            stopGame();
            resetGame();
        }
    }
    return true;
}

bool Play3Scene::OnClick_playerresult_menu(TouchSprite* /*sender*/, Touch* /*touch*/,
                                           tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    if (!acceptsButton(inside)) {
        return false;
    }
    if (event == CLICK_EVENT_ENDED) {
        playSound("BTN_CLICK");
        setTouchEnabled(false);
        leaveScene(0.5F);
    }
    return true;
}

bool Play3Scene::onClick_GoShare(TouchSprite* /*sender*/, Touch* /*touch*/, tagCLICK_EVENT_ID event,
                                 int /*tag*/, bool inside) {
    if (!acceptsButton(inside)) {
        return false;
    }
    if (event == CLICK_EVENT_ENDED) {
        sendTrackerInfo("PLAY", "GAME", "SELECT", "SHARED", 1);
        playSound("BTN_CLICK");
        goshare();
    }
    return true;
}

void Play3Scene::leaveScene(float fadeSeconds) {
    engine2d::Director::getInstance()->replaceScene(
        engine2d::TransitionFade::create(fadeSeconds, sceneInPlaceOfTitle()));
}

// --- pause ----------------------------------------------------------------------------------

bool Play3Scene::OnClick_Pause(TouchSprite* /*sender*/, Touch* /*touch*/, tagCLICK_EVENT_ID event,
                               int /*tag*/, bool inside) {
    if (!acceptsButton(inside)) {
        return false;
    }
    const int32_t state = m_game->state;
    if (event == CLICK_EVENT_ENDED && state != kStateClosingVersus &&
        state != kStateClosingSingle && state != kStateResultShown) {
        playSound("BTN_CLICK");
        setPaues(true);
    }
    return true;
}

void Play3Scene::setPaues(bool pause) {
    if (pause && m_game->state != kStatePaused) {
        app().holdHostAnswers = true;
        childAllPauseActionScheduler(this);
        this->pause();
        m_game->savedState = m_game->state;
        m_game->state = kStatePaused;
        addLayer(m_pauseLayer.get(), true, kPauseZ);
    } else if (!pause && m_game->state == kStatePaused) {
        removeLayer(m_pauseLayer.get());
        childAllResumeActionScheduler(this);
        this->resume();
        m_game->state = m_game->savedState;
        app().holdHostAnswers = false;
    }
}

void Play3Scene::onPause() {
    ZtLayer::onPause();
    if (!(isSingle() && m_game->state == kStateResultShown)) {
        setPaues(true);
    }
}

void Play3Scene::onResume() {
    ZtLayer::onResume();
}

// --- back key, entering and leaving ----------------------------------------------------------

void Play3Scene::onKeyReleased(engine2d::KeyCode key, engine2d::Event* event) {
    if (key == engine2d::KeyCode::BACK && isKeyEnabled() && isActive()) {
        showQuitPopup();
    }
    ZtLayer::onKeyReleased(key, event);
}

void Play3Scene::showQuitPopup() {
    hideAd();
    const int32_t adHeight = showMidAd(0);
    PopLayer* popup = PopLayer::create();
    popup->hide_Back_Btn();
    popup->setMessage(app().getstringDataStr("gamegiveup"));
    const engine2d::Size size = popup->getPopSize();
    popup
        ->addYesBtn("common/button_yes.png", size.width * 0.75F, 65, this,
                    &Play3Scene::OnClick_Quit_End)
        ->setName("common/button_yes.png");
    popup
        ->addNoBtn("common/button_no.png", size.width * 0.25F, 65, this,
                   &Play3Scene::OnClick_Quit_Cancel)
        ->setName("common/button_no.png");
    if (adHeight != 0) {
        const engine2d::Director* director = engine2d::Director::getInstance();
        const float verticalScale = director->getFrameSize().height / director->getWinSize().height;
        // Below the advertisement, which the host measures in pixels.
        popup->getPanel()->setAnchorPoint(engine2d::Vec2(0.5F, 1.0F));
        popup->getPanel()->setPosition(240,
                                       800 - static_cast<float>(adHeight) / verticalScale - 15);
    } else {
        hideMidAd();
        popup->getPanel()->setPosition(240, 400);
    }
    playSound("POP_WARN");
    addLayer(popup, true, kPopupZ);
}

void Play3Scene::OnClick_Quit_End() {
    hideMidAd();
    showAd(0);
    stopGame();
    setTouchEnabled(false);
    leaveScene(1.0F);
}

void Play3Scene::OnClick_Quit_Cancel() {
    hideMidAd();
    showAd(0);
}

void Play3Scene::onEnter() {
    ZtLayer::onEnter();
    // Again here: a play scene that this one replaces clears the flag when its exit begins,
    // which comes after this scene was made.
    app().inPlayScene = true;
    // The back key waits for the end of the entering transition.
    setActive(false);
}

void Play3Scene::onExitTransitionDidStart() {
    app().removeZtPlayGameListener(this);
    app().inPlayScene = false;
    hideAd();
    hideMidAd();
    if (!m_game->noFullAd && !app().invitedAtLogin && !app().invitationPending) {
        showFullAd();
    }
    ZtLayer::onExitTransitionDidStart();
}

void Play3Scene::onInvited() {
    m_game->noFullAd = true;
}

}  // namespace gridora
