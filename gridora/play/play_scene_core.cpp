/*
 * Drives a game from setup to result as steps on a shared game record. Setup raises the record's
 * stateChanged flag; a fast checker takes the flag and lets checkGameSt start the phase that is
 * due, while changeGameSt is the one-shot that ends the timed phases. An expired clock and the
 * computer's answer both lead to player_turn, which passes the turn or ends the game. The computer
 * thinks on a worker that the scene polls, with the board closed until the poll delivers the
 * result. Pausing and the back key's question share one hold on the scene and the record.
 */
#include "gridora/play/play_scene_core.h"

#include <utility>

#include "engine2d/scene/Director.h"
#include "engine2d/scene/Transition.h"
#include "gridora/app/app_manager.h"
#include "gridora/host/host_calls.h"
#include "gridora/play/computer_worker.h"
#include "gridora/play/game_data.h"
#include "gridora/play/pause_layer_base.h"
#include "gridora/play/play_flow.h"
#include "gridora/ui/scene_kit.h"
#include "gridora/ui/screen_layout.h"
#include "gridora/ui/ui_sound.h"

namespace gridora {

using engine2d::Touch;
using play_flow::PhaseStep;
using play_flow::StateStep;
using play_flow::TurnStep;

namespace {

constexpr float kCheckerInterval = 1.0F / 60.0F;
// Also the step in which a thinking pause is counted down, so such a pause ends up to a tenth of a
// second late.
constexpr float kAiPollInterval = 0.1F;

}  // namespace

PlaySceneCore::PlaySceneCore(PlaySceneRules rules) : m_rules(std::move(rules)) {
    // The checker calls game(), which is pure virtual here. Scheduling it in the constructor works
    // because the first call comes from the scheduler, not from this body.
    schedule(&PlaySceneCore::checkGameStateChangeTimer, kCheckerInterval);
    showAd(0);
}

PlaySceneCore::~PlaySceneCore() {
    unscheduleAllCallbacks();
    unscheduleUpdate();
    stopWarning(m_my, &PlaySceneCore::timewarnMyCB);
    stopWarning(m_opp, &PlaySceneCore::timewarnOppCB);
    if (AppManager* manager = AppManager::sharedAppManager()) {
        // Quitting through the back key's question resumes the scene without releaseGame, so the
        // flag holdGame raised can still be up here. Left set, it would outlive this scene.
        manager->holdHostAnswers = false;
        // onExitTransitionDidStart removes the listener too; this covers a scene destroyed without
        // that exit.
        manager->removeZtPlayGameListener(this);
    }
    AppManager::forgetMainLayer(this);
}

// The order matters: buildElements places the board that later calls work on, omok_init empties
// it, initGame fills the record, and player_data_refresh then shows the result. The game does not
// start here: initGame leaves stateChanged set, and the checker picks it up on a later tick.
bool PlaySceneCore::init() {
    if (!ZtLayer::initWithColor(engine2d::Color4B(0, 0, 0, 0))) {
        return false;
    }
    setTouchEnabled(true);
    setKeyEnabled(true);
    app().inPlayScene = true;
    buildElements();
    buildTurnMarker();
    // The reference held in m_pauseLayer keeps the overlay alive while it is off the scene, so one
    // overlay serves every pause.
    m_pauseLayer = createPauseLayer();
    m_pauseLayer->setOwner(this);
    scheduleUpdate();
    app().addZtPlayGameListener(this);
    sendTrackerInfo("PLAY", "GAME", "START", m_rules.startLabel, 1);
    sendTrackerScreenInfo(m_rules.screenName);
    omok_init();
    initGame();
    player_data_refresh();
    return true;
}

bool PlaySceneCore::isSingle() const {
    return game().mode() == PlayMode::Single;
}

// False during the start effect, the closing and a pause as well, since each of these puts another
// value in state.
bool PlaySceneCore::isLocalMove() const {
    return game().state == kStatePlaying && game().isMyturn();
}

void PlaySceneCore::setUpPlayers() {
    GameData& record = game();
    record.my->setUserInfo(&app().myInfo);
    record.opp->setUserInfo(&app().oppInfo);
    // The mode's names are written after setUserInfo so that they have the last word. An online
    // game keeps what the two user records supplied.
    if (isSingle()) {
        record.opp->name = "Computer";
        record.opp->country = "com";
    } else if (record.mode() == PlayMode::TwoPlayer) {
        record.my->name = "1Player";
        record.opp->name = "2Player";
    }
}

// --- new games ------------------------------------------------------------------------------

void PlaySceneCore::initGameTime() {
    game().my->initGameTime();
    game().opp->initGameTime();
}

void PlaySceneCore::resetGameTime(float limit) {
    game().my->resetGameTime(limit);
    game().opp->resetGameTime(limit);
}

void PlaySceneCore::setMarks(int32_t myStone) {
    game().my->stone = myStone;
    game().opp->stone = play_flow::otherStone(myStone);
}

void PlaySceneCore::clearRetryFlags() {
    game().myRetry = false;
    game().oppRetry = false;
    game().giveUp = false;
}

void PlaySceneCore::initGame() {
    GameData& record = game();
    if (isSingle()) {
        // The level may come from a save file or a cloud copy.
        record.level = play_flow::levelInPlay(app().playSettings.level);
    }
    // The scene's hook runs before initGamedata, so it still sees the record as it was. moveTime
    // is read after the reset.
    prepareFirstGame();
    record.initGamedata();
    clearRetryFlags();
    initGameTime();
    resetGameTime(record.moveTime());
    setMarks(play_flow::stoneByFirstMove(app().playSettings.firstMove));
    // The turn starts with the first stone in every game; who opens depends on which side setMarks
    // gave that stone.
    record.turn = kStoneFirst;
    record.stateChanged = true;
}

// Prepares the record for another game but neither empties the board nor stops the computer. That
// is stopGame's part, which is why retryGame calls it first.
void PlaySceneCore::resetGame() {
    GameData& record = game();
    record.setState(kStateStartDue);
    prepareNextGame();
    record.initGamedata();
    initGameTime();
    resetGameTime(record.moveTime());
    clearRetryFlags();
    setMarks(nextGameStone());
    record.turn = kStoneFirst;
    record.stateChanged = true;
    clearBoardMarks();
}

void PlaySceneCore::stopGame() {
    // Both timers go before the worker is stopped. A poll left running could find the stopped
    // worker done and have aiEndCallback play a turn on the emptied board.
    unschedule(&PlaySceneCore::aiEndCheck);
    unschedule(&PlaySceneCore::aiTimerCheck);
    stopAiThread();
    omok_init();
    clearBoardMarks();
}

void PlaySceneCore::retryGame() {
    stopGame();
    resetGame();
}

// --- the state checker ----------------------------------------------------------------------

void PlaySceneCore::checkGameStateChangeTimer(float /*dt*/) {
    if (!game().stateChanged) {
        return;
    }
    // Cleared before the step runs, so a change raised during the step survives until the next
    // tick instead of being wiped.
    game().stateChanged = false;
    checkGameSt();
}

void PlaySceneCore::checkGameSt() {
    GameData& record = game();
    switch (play_flow::stateStep(record)) {
        case StateStep::AwaitHandshake:
            hideEffectLayer();
            break;
        case StateStep::ToStartDue:
            hideEffectLayer();
            record.setState(kStateStartDue);
            break;
        case StateStep::StartEffect:
            record.state = kStateStartEffect;
            showEffectLayer(0, 0);
            scheduleOnce(&PlaySceneCore::changeGameSt, play_flow::kStartEffectSeconds);
            msgTurn();
            break;
        case StateStep::Closing:
            // A draw has no completed line to animate; closingDelay gets the same flag to choose
            // the wait.
            if (!record.draw) {
                showFinalAni();
            }
            scheduleOnce(&PlaySceneCore::changeGameSt,
                         play_flow::closingDelay(record.draw, m_rules.closingSeconds));
            break;
        case StateStep::ResultVersus:
            record.state = kStateResultShown;
            showResultVersus();
            break;
        case StateStep::ResultSingle:
            record.state = kStateResultShown;
            showResultSingle();
            break;
        case StateStep::None:
            break;
    }
}

// Ends both timed phases, the start effect and the closing. The timer carries no argument, so the
// phase is told from the record's state alone; a state that fits neither just has its effects
// hidden.
void PlaySceneCore::changeGameSt(float /*dt*/) {
    unschedule(&PlaySceneCore::changeGameSt);
    hideEffectLayer();
    GameData& record = game();
    switch (play_flow::phaseStep(record.state)) {
        case PhaseStep::BeginPlay:
            player_data_refresh();
            record.setState(kStatePlaying);
            // A false return means the computer opens. The board is closed before the worker
            // starts, and aiEndCallback opens it again.
            if (!record.gameStart()) {
                setBoardTouch(false);
                startAiThread(record.turn);
            }
            break;
        case PhaseStep::ToResult:
            m_closingLayer->setVisible(false);
            record.setState(play_flow::resultState(record.state));
            break;
        case PhaseStep::None:
            break;
    }
}

// --- turns ----------------------------------------------------------------------------------

void PlaySceneCore::player_turn() {
    beginTurnStep();
    GameData& record = game();
    // A full board ends the game even without a line: with a boardSide of 15, that is at 225
    // counted moves.
    const bool boardOver =
        boardEnded() || record.moveCount >= m_rules.boardSide * m_rules.boardSide;
    switch (play_flow::turnStep(record, boardOver)) {
        case TurnStep::PassTurn:
            record.changeTurn();
            onTurnPassed();
            msgTurn();
            // Asked after changeTurn, so it is about the side that now has the move.
            if (play_flow::computerToMove(record)) {
                setBoardTouch(false);
                startAiThread(record.turn);
            }
            break;
        case TurnStep::EndGame:
            // The draw flag must be set before the closing state, because checkGameSt reads it to
            // choose the animation and the delay.
            record.draw = endedInDraw();
            record.gameEnd();
            record.setState(play_flow::closingState(record.mode()));
            break;
        case TurnStep::None:
            break;
    }
    endTurnStep();
}

void PlaySceneCore::msgTurn() {
    if (isSingle()) {
        return;
    }
    app().playSoundEffect("TURN_CHANGE");
    std::string text = moverName();
    text += app().getstringDataStr("turn");
    text += "\n";
    toast(text);
}

std::string PlaySceneCore::moverName() const {
    return game().turn == game().my->stone ? "1Player" : "2Player";
}

void PlaySceneCore::setTimeOver() {
    // No stone is placed and moveCount stays as it was; the late side simply loses its move.
    player_turn();
    showTimeOverNotice();
}

void PlaySceneCore::update(float dt) {
    // Time is taken off first and the expiry kept, then timeOverPassesMove decides whether it
    // costs the move. While the game is held this update does not run, so the clocks stand still.
    const play_flow::ClockExpiry expired = play_flow::runClocks(game(), dt);
    checkTimer();
    if (play_flow::timeOverPassesMove(game(), expired)) {
        setTimeOver();
    }
}

// --- the computer's move --------------------------------------------------------------------

void PlaySceneCore::startAiThread(int32_t code) {
    ComputerWorker& worker = computer();
    // The previous move's thread has ended or is ending: it set done before it let go.
    worker.Close();
    // Code and flags are reset before StartThread; a done or handled mark left from the previous
    // move would make the poll misjudge this one.
    worker._init();
    worker.setCode(code);
    worker.setResult(false);
    worker.setHandled(false);
    m_sceneThinking = worker.scenePause();
    schedule(&PlaySceneCore::aiEndCheck, kAiPollInterval);
    worker.StartThread();
    // The deadline stops the worker but leaves aiEndCheck scheduled, so the end of a stopped
    // search is still collected by the poll and the turn goes on.
    scheduleOnce(&PlaySceneCore::aiTimerCheck, worker.deadline());
}

void PlaySceneCore::aiEndCheck(float dt) {
    ComputerWorker& worker = computer();
    if (m_sceneThinking) {
        *m_sceneThinking -= dt;
        // Until the pause is used up, a finished move is not even looked at. With a pause of 0.25
        // and polls 0.1 apart, 0.15 and 0.05 remain after two polls, and the third goes on at
        // -0.05.
        if (*m_sceneThinking > 0) {
            return;
        }
        // The pause is over on this clock; the move itself takes milliseconds.
        worker.waitUntilDone();
    }
    if (worker.isDone() && !worker.isHandled()) {
        // Marked before the callback, so one result is delivered once.
        worker.setHandled(true);
        unschedule(&PlaySceneCore::aiEndCheck);
        aiEndCallback();
    }
}

void PlaySceneCore::aiEndCallback() {
    unschedule(&PlaySceneCore::aiTimerCheck);
    // Without a result no stone is placed or counted, yet player_turn below still runs, so the
    // game does not hang on the computer.
    if (computer().getResult()) {
        drawStone();
        ++game().moveCount;
        app().playSoundEffect("STONE_PUT");
        const BoardCell last = lastMove();
        // The turn still names the side that has just moved; player_turn changes it further down.
        put_stone_ani(last.row, last.column, game().turn);
    }
    // Opened before player_turn, which closes it again if the computer is to move next.
    setBoardTouch(true);
    player_turn();
}

void PlaySceneCore::aiTimerCheck(float /*dt*/) {
    unschedule(&PlaySceneCore::aiTimerCheck);
    stopAiThread();
}

void PlaySceneCore::stopAiThread() {
    if (!computer().isDone()) {
        computer()._stop();
    }
}

// --- buttons --------------------------------------------------------------------------------

void PlaySceneCore::setBoardTouch(bool enabled) {
    m_board->setTouchEnable(enabled);
}

bool PlaySceneCore::OnClick_playerresult_retry(TouchSprite* /*sender*/, Touch* /*touch*/,
                                               tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    return kit::onRelease(*this, event, inside, [this] {
        playButtonClick();
        retryGame();
    });
}

bool PlaySceneCore::OnClick_playerresult_menu(TouchSprite* /*sender*/, Touch* /*touch*/,
                                              tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    return kit::onRelease(*this, event, inside, [this] {
        playButtonClick();
        // The scene stays up for the half-second fade, so its touches go off first.
        setTouchEnabled(false);
        leaveScene(0.5F);
    });
}

bool PlaySceneCore::onClick_GoShare(TouchSprite* /*sender*/, Touch* /*touch*/,
                                    tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    return kit::onRelease(*this, event, inside, [] {
        sendTrackerInfo("PLAY", "GAME", "SELECT", "SHARED", 1);
        playButtonClick();
        goshare();
    });
}

void PlaySceneCore::leaveScene(float fadeSeconds) {
    // With no title scene to show, the running scene stays.
    if (engine2d::Scene* title = AppManager::newTitleScene()) {
        engine2d::Director::getInstance()->replaceScene(
            engine2d::TransitionFade::create(fadeSeconds, title));
    }
}

engine2d::Vec2 PlaySceneCore::cellOnScreen(BoardCell cell) const {
    return m_board->convertToWorldSpace(cellPosition(cell));
}

// --- pause ----------------------------------------------------------------------------------

bool PlaySceneCore::OnClick_Pause(TouchSprite* /*sender*/, Touch* /*touch*/,
                                  tagCLICK_EVENT_ID event, int /*tag*/, bool inside) {
    return kit::onRelease(*this, event, inside, [this] {
        if (play_flow::canPause(game().state)) {
            playButtonClick();
            setPaues(true);
        }
    });
}

void PlaySceneCore::setPaues(bool pause) {
    GameData& record = game();
    // The state tests make repeated calls harmless. A second hold would save kStatePaused as the
    // state to return to, and the release would then leave the game paused.
    if (pause && record.state != kStatePaused) {
        holdGame();
        // Added after holdGame has gone through the children, so the overlay is not halted along
        // with them.
        addLayer(m_pauseLayer.get(), true, screen::kPauseZ);
    } else if (!pause && record.state == kStatePaused) {
        removeLayer(m_pauseLayer.get());
        releaseGame();
    }
}

// There is one savedState, so holds do not nest; callers check that the state is not already
// kStatePaused. A search in progress is not stopped here, but its result waits because the poll is
// halted.
void PlaySceneCore::holdGame() {
    GameData& record = game();
    app().holdHostAnswers = true;
    childAllPauseActionScheduler(this);
    this->pause();
    record.savedState = record.state;
    record.state = kStatePaused;
}

void PlaySceneCore::releaseGame() {
    childAllResumeActionScheduler(this);
    this->resume();
    // Halted one-shots continue after the resume, and changeGameSt chooses by state. A hold during
    // the start effect must therefore bring back kStateStartEffect before that timer fires.
    game().state = game().savedState;
    app().holdHostAnswers = false;
}

void PlaySceneCore::onPause() {
    ZtLayer::onPause();
    if (play_flow::pausesInBackground(game())) {
        setPaues(true);
    }
}

// --- back key, entering and leaving ----------------------------------------------------------

void PlaySceneCore::onKeyReleased(engine2d::KeyCode key, engine2d::Event* event) {
    // onEnter clears the active mark, so the key does nothing until the entering transition is
    // over. The base class gets the key in either case.
    if (key == engine2d::KeyCode::BACK && isKeyEnabled() && isActive()) {
        showQuitPopup();
    }
    ZtLayer::onKeyReleased(key, event);
}

void PlaySceneCore::showQuitPopup() {
    // A game on this device waits for the answer as under the pause overlay; an online
    // opponent's clock cannot wait.
    m_quitQuestionHolds = game().mode() != PlayMode::Online && game().state != kStatePaused;
    // The flag records that this question made the hold. Over the pause overlay it stays false, so
    // the answer leaves that earlier hold alone.
    if (m_quitQuestionHolds) {
        holdGame();
    }
    hideAd();
    const int32_t adHeight = showMidAd(0);
    PopLayer* popup = kit::yesNoPopup(app().getstringDataStr("gamegiveup"),
                                      PopCallback(this, &PlaySceneCore::OnClick_Quit_End),
                                      PopCallback(this, &PlaySceneCore::OnClick_Quit_Cancel));
    // If the popup does not fit under the ad, the ad gives way.
    if (!kit::placeBelowAd(popup->getPanel(), adHeight)) {
        hideMidAd();
    }
    app().playSoundEffect("POP_WARN");
    addLayer(popup, true, screen::kPopupZ);
}

void PlaySceneCore::OnClick_Quit_End() {
    hideMidAd();
    showAd(0);
    // Reads and clears the flag in one step, so a hold is undone once.
    if (std::exchange(m_quitQuestionHolds, false)) {
        // The scene runs again only to take the question away; the game itself is over.
        childAllResumeActionScheduler(this);
        this->resume();
    }
    // The scene keeps running during the fade, so the worker and its timers are stopped before it
    // begins.
    stopGame();
    setTouchEnabled(false);
    leaveScene(1.0F);
}

void PlaySceneCore::OnClick_Quit_Cancel() {
    hideMidAd();
    showAd(0);
    // When the question was asked over the pause overlay or in an online game, there is no hold of
    // its own to release.
    if (std::exchange(m_quitQuestionHolds, false)) {
        releaseGame();
    }
}

void PlaySceneCore::onEnter() {
    ZtLayer::onEnter();
    // Again here: a play scene that this one replaces clears the flag when its exit begins,
    // which comes after this scene was made.
    app().inPlayScene = true;
    // The back key waits for the end of the entering transition.
    setActive(false);
}

void PlaySceneCore::onExitTransitionDidStart() {
    // Done as the exit begins, so host events no longer reach this scene while it fades out.
    app().removeZtPlayGameListener(this);
    app().inPlayScene = false;
    hideAd();
    hideMidAd();
    if (!game().noFullAd && !app().invitedAtLogin && !app().invitationPending) {
        showFullAd();
    }
    ZtLayer::onExitTransitionDidStart();
}

void PlaySceneCore::onInvited() {
    // Read in onExitTransitionDidStart: after an invitation, leaving the scene shows no
    // full-screen ad.
    game().noFullAd = true;
}

}  // namespace gridora
