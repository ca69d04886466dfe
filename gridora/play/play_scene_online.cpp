// The five-in-a-row scene's online match: the start handshake, the opponent's turns as its
// device reports them, give-up and retry, the keep-alive ping, the game service's room events and
// errors, the results with their records, and leaving. Everything the other device sends is
// checked before it reaches the board: a move is taken only on the opponent's turn of the game
// being played, on an empty cell of the board, and only once.

#include <json/value.h>

#include <algorithm>
#include <utility>

#include "gridora/app/app_manager.h"
#include "gridora/app/save_data.h"
#include "gridora/engines/omok_board.h"
#include "gridora/host/host_calls.h"
#include "gridora/play/game_data.h"
#include "gridora/play/play_flow.h"
#include "gridora/play/play_scene.h"
#include "gridora/ui/scene_kit.h"
#include "gridora/ui/screen_layout.h"
#include "gridora/ui/tiled_sprite.h"
#include "gridora/util/json_text.h"
#include "gridora/util/ztutils.h"

namespace gridora {

using peer::Command;

namespace {

// Turns of the opponent that may wait for this device's start of the game; a device that
// sends more is not playing this game.
constexpr std::size_t kMaxHeldTurns = 4;

// Speaks to the game service itself: a bare command with no "ret_msg", unlike sendPeer, whose text
// is meant for the other device.
void sendLeaveMatch() {
    Json::Value command(Json::objectValue);
    command["command"] = "leavematch";
    ztPlayGameMessage(command);
}

int32_t plusOne(int32_t count) {
    return play_flow::addSaturated(count, 1);
}

}  // namespace

bool PlayScene::init() {
    if (!PlaySceneCore::init()) {
        return false;
    }
    if (isOnline()) {
        startOnlineMatch();
    }
    return true;
}

bool PlayScene::isOnline() const {
    return m_game->mode() == PlayMode::Online;
}

// The gate for what the host reports. leaveMatch sets leaving, so a message, room event or error
// that arrives during the fade is dropped here.
bool PlayScene::listensOnline() const {
    return isOnline() && app().inPlayScene && !m_online.leaving;
}

// --- the start handshake ---------------------------------------------------------------------

void PlayScene::startOnlineMatch() {
    schedule(&PlayScene::pingTick, kPingInterval);
    if (m_game->my->stone == kStoneFirst) {
        // The other device's scene may not be listening yet: the opening is repeated until it
        // is answered.
        handshakeTick(0);
        schedule(&PlayScene::handshakeTick, kHandshakeRepeat);
    }
}

// The answer to an opening also stops this timer; the check covers a state that moved on in some
// other way.
void PlayScene::handshakeTick(float /*dt*/) {
    if (m_game->state != kStateNew) {
        unschedule(&PlayScene::handshakeTick);
        return;
    }
    Json::Value members(Json::objectValue);
    members["first"] = 0;
    sendPeer(Command::Init, members);
}

// --- the peer messages -----------------------------------------------------------------------

void PlayScene::sendPeer(Command command, Json::Value members) {
    // Wraps twice: the command and its members become one text, which travels as "ret_msg" inside
    // a "sendmessage" command to the game service.
    Json::Value message(Json::objectValue);
    message["command"] = "sendmessage";
    message["ret_msg"] = peer::text(command, std::move(members));
    ztPlayGameMessage(message);
}

// Text that does not parse is dropped without counting as a bad move; after badMove has broken off
// the match nothing is parsed at all.
void PlayScene::onMessage(std::string text) {
    if (!listensOnline() || m_online.protocolBroken) {
        return;
    }
    if (const std::optional<peer::Message> message = peer::parse(text)) {
        onPeerMessage(*message);
    }
}

void PlayScene::onPeerMessage(const peer::Message& message) {
    GameData& record = *m_game;
    const Json::Value& body = message.body;
    switch (message.command) {
        case Command::SendSaveData:
            record.opp->win = std::max(0, json::intMember(body, "win"));
            record.opp->lose = std::max(0, json::intMember(body, "lose"));
            player_data_refresh();
            break;
        case Command::Init:
            if (record.my->stone == kStoneSecond) {
                // Moves on from kStateNew alone, so a repeated opening during play is answered
                // without setting the state back.
                if (record.state == kStateNew) {
                    record.setState(kStateHandshakeDone);
                }
                // Every opening is answered: the first answer may be the one that was lost.
                sendPeer(Command::InitAck);
            }
            break;
        case Command::InitAck:
            if (record.my->stone == kStoneFirst && record.state == kStateNew) {
                unschedule(&PlayScene::handshakeTick);
                record.setState(kStateHandshakeDone);
            }
            break;
        case Command::TurnEnd:
        case Command::TimeOver:
            onPeerTurn(message);
            break;
        case Command::GiveUp:
            if (isGameMessage(body)) {
                setGiveup(true);
            }
            break;
        case Command::Retry:
            if (isGameMessage(body)) {
                setOppRetry(true);
            }
            break;
        case Command::Ping:
            sendPeer(Command::PingAck);
            break;
        case Command::PingAck:
            checkPingAckMessage();
            break;
        // A pause of the other device would hold every answer here until a resume that this
        // program never sends: both are ignored, as are the answers that need nothing.
        case Command::Pause:
        case Command::Resume:
        case Command::SendMyData:
        case Command::TurnEndAck:
        case Command::End:
            break;
    }
}

// Ties a message to one game of the match. Once m_online.game is 2, a retry or give-up still
// carrying 1 comes too late and must not touch the new game.
bool PlayScene::isGameMessage(const Json::Value& body) const {
    return peer::countMember(body, "game") == m_online.game;
}

// Judges a turn without changing anything, so a held turn can be judged again later. The numbers
// come first: at game 1, turn 5, the pairs 1/4 and 0/9 are Stale, 1/6 and 2/0 are Bad, and 1/5
// goes on to the checks of state, turn and cell.
PlayScene::PeerTurn PlayScene::classifyTurn(const peer::Message& message) const {
    const GameData& record = *m_game;
    const int32_t game = peer::countMember(message.body, "game");
    const int32_t turn = peer::countMember(message.body, "n");
    if (game < 0 || turn < 0) {
        return PeerTurn::Bad;
    }
    if (game < m_online.game || (game == m_online.game && turn < m_online.turn)) {
        return PeerTurn::Stale;  // a repeat of a turn already taken
    }
    if (game > m_online.game || turn > m_online.turn) {
        return PeerTurn::Bad;
    }
    switch (record.state) {
        case kStateNew:
        case kStateHandshakeDone:
        case kStateStartDue:
        case kStateStartEffect:
        case kStatePaused:
            // The other device began this game first.
            return PeerTurn::Hold;
        case kStatePlaying:
            break;
        default:
            return PeerTurn::Stale;  // the game is over here
    }
    if (record.isMyturn()) {
        return PeerTurn::Bad;
    }
    // A time-out names no cell, so it skips this check. A missing cell must be ruled out before
    // O_get_point is asked.
    if (message.command == Command::TurnEnd) {
        const std::optional<BoardCell> cell = peer::moveCell(message.body, kSide);
        if (!cell || O_get_point(cell->row, cell->column) != 0) {
            return PeerTurn::Bad;
        }
    }
    return PeerTurn::Take;
}

Json::Value PlayScene::gameMembers() const {
    Json::Value members(Json::objectValue);
    members["game"] = m_online.game;
    return members;
}

// m_online.turn is read at the moment of the call, so build these members before anything that
// ends the turn.
Json::Value PlayScene::turnMembers() const {
    Json::Value members = gameMembers();
    members["n"] = m_online.turn;
    return members;
}

// On the wire x is the column and y the row: row 3, column 7 goes out as x 7, y 3.
void PlayScene::sendMove(BoardCell cell) {
    Json::Value move = turnMembers();
    move["x"] = cell.column;
    move["y"] = cell.row;
    sendPeer(Command::TurnEnd, move);
}

void PlayScene::onPeerTurn(const peer::Message& message) {
    switch (classifyTurn(message)) {
        case PeerTurn::Take:
            break;
        case PeerTurn::Hold:
            if (m_online.held.size() < kMaxHeldTurns) {
                m_online.held.push_back(message);
            } else {
                badMove();
            }
            return;
        case PeerTurn::Stale:
            return;
        case PeerTurn::Bad:
            badMove();
            return;
    }
    // It is the opponent's turn here, as Take requires, so setTimeOver sends no time-out of its
    // own back.
    if (message.command == Command::TimeOver) {
        setTimeOver();
        return;
    }
    // Built before the stone is placed, so that the answer names the turn being answered even if
    // placing it moves the count on.
    const Json::Value answer = turnMembers();
    placeStone(*peer::moveCell(message.body, kSide));
    sendPeer(Command::TurnEndAck, answer);
}

void PlayScene::replayHeldTurns() {
    if (m_online.held.empty() || m_game->state != kStatePlaying) {
        return;
    }
    // The list is taken out before the loop because onPeerTurn may append to m_online.held again,
    // which would upset a loop over that same vector.
    const std::vector<peer::Message> held = std::exchange(m_online.held, {});
    for (const peer::Message& message : held) {
        onPeerTurn(message);
    }
}

// Counts before comparing: with a limit of 3, two bad messages are let pass and the third ends the
// match. prepareNextGame does not reset the count, so it carries over to a rematch.
void PlayScene::badMove() {
    if (++m_online.badMoves < kMaxBadMoves) {
        return;
    }
    // The other device does not play by the rules of this one: the match ends here, without a
    // result, and nothing it sends counts any more.
    m_online.protocolBroken = true;
    stopMatchTimers();
    haltGame();
    showMatchEndPopup(app().getstringDataStr("gameprotocolversionerror"),
                      &PlayScene::OnClick_Quit_End);
}

void PlayScene::update(float dt) {
    PlaySceneCore::update(dt);
    if (isOnline()) {
        replayHeldTurns();
    }
}

// The game number must advance alike on both devices, or turns of the next game would be judged
// Stale or Bad. Turns held for the old game could not match it any more.
void PlayScene::prepareNextGame() {
    if (isOnline()) {
        ++m_online.game;
        m_online.turn = 0;
        m_online.held.clear();
    }
}

// --- time-outs, give-up and retry ------------------------------------------------------------

void PlayScene::setTimeOver() {
    // The device whose turn ran out tells the other one. The message goes before the base handles
    // the time-out, while m_online.turn still numbers that turn.
    if (isOnline() && m_game->isMyturn()) {
        sendPeer(Command::TimeOver, turnMembers());
    }
    PlaySceneCore::setTimeOver();
}

// The common end for both sides of a give-up: false for the one who gave up, true for the other.
// Old retry wishes are cleared, so a rematch needs a fresh one from both players.
void PlayScene::endByGiveUp(bool won) {
    stopGame();
    GameData& record = *m_game;
    record.stopped = true;
    record.playing = false;
    record.won = won;
    record.draw = false;
    record.myRetry = false;
    record.oppRetry = false;
    record.setState(kStateResultVersus);
    record.ended = true;
}

void PlayScene::setMyGiveup() {
    endByGiveUp(false);
    sendPeer(Command::GiveUp, gameMembers());
}

void PlayScene::setGiveup(bool giveUp) {
    GameData& record = *m_game;
    record.giveUp = giveUp;
    if (record.stopped) {
        // Over here already: nothing left to win.
        setTouchEnabled(false);
        leaveScene(0.5F);
        return;
    }
    endByGiveUp(true);
}

void PlayScene::retryFromPause() {
    if (isOnline()) {
        setMyGiveup();
        return;
    }
    PlaySceneCore::retryFromPause();
}

// Online this records and sends a wish, and the game restarts once both wishes are in. A second
// press finds myRetry set and sends nothing.
void PlayScene::retryGame() {
    if (!isOnline()) {
        PlaySceneCore::retryGame();
        return;
    }
    if (!m_game->myRetry) {
        sendPeer(Command::Retry, gameMembers());
        setMyRetry(true);
    }
}

// stopped belongs to the agreement because the other device may ask for a retry before the game
// has ended here.
bool PlayScene::retryAgreed() const {
    const GameData& record = *m_game;
    return record.stopped && record.myRetry && record.oppRetry;
}

void PlayScene::setMyRetry(bool retry) {
    GameData& record = *m_game;
    if (!record.myRetry && retry) {
        toast("Wait for other players.");
    }
    record.myRetry = retry;
    if (retryAgreed()) {
        PlaySceneCore::retryGame();
    }
}

void PlayScene::setOppRetry(bool retry) {
    GameData& record = *m_game;
    record.oppRetry = retry;
    if (retryAgreed()) {
        PlaySceneCore::retryGame();
    } else if (!record.stopped && record.oppRetry && !m_online.retryCheckScheduled) {
        // The opponent's wish came before the game stopped here, so the agreement is checked again
        // by timer. The flag keeps a repeated wish from scheduling it twice.
        m_online.retryCheckScheduled = true;
        schedule(&PlayScene::setOppRetryCheckTimer, 0.1F);
    }
}

void PlayScene::setOppRetryCheckTimer(float /*dt*/) {
    if (retryAgreed()) {
        unschedule(&PlayScene::setOppRetryCheckTimer);
        m_online.retryCheckScheduled = false;
        PlaySceneCore::retryGame();
    }
}

// An online game is not held for one player, so a pause during play gives it up.
void PlayScene::onPause() {
    if (isOnline() && m_game->playing && !m_online.leaving) {
        setMyGiveup();
    }
    PlaySceneCore::onPause();
}

// --- the ping --------------------------------------------------------------------------------

void PlayScene::pingTick(float /*dt*/) {
    sendPingMessage();
}

// Counts pings sent since the last answer. Without answers the count goes from 0 to 4 over four
// ticks, and the fifth tick stops the timer and asks the player whether to go on. An answer sets
// it back to 0.
void PlayScene::sendPingMessage() {
    OnlineMatch& match = m_online;
    if (match.pingAcked || match.pingMissed <= 3) {
        sendPeer(Command::Ping);
        match.pingAcked = false;
        ++match.pingMissed;
        // Overwritten by each ping, so an answer is timed from the latest ping sent, whichever one
        // it belongs to.
        match.pingSentMs = app().svrTimeMs;
    } else {
        match.pingAcked = true;
        match.pingQuality = 0;
        match.pingMissed = 0;
        unschedule(&PlayScene::pingTick);
        showPingErrorPopup();
    }
    showPingQuality();
}

void PlayScene::checkPingAckMessage() {
    m_online.pingAcked = true;
    m_online.pingMissed = 0;
    m_online.pingQuality = peer::pingQuality(app().svrTimeMs - m_online.pingSentMs);
    showPingQuality();
}

void PlayScene::showPingQuality() {
    m_pingIndicator->setTileIndex(m_online.pingQuality);
}

void PlayScene::showPingErrorPopup() {
    PopLayer* popup = kit::yesNoPopup(app().getstringDataStr("pingerror"),
                                      PopCallback(this, &PlayScene::onPingErrorEndYesClicked),
                                      PopCallback(this, &PlayScene::onPingErrorEndNoClicked));
    app().playSoundEffect("POP_WARN");
    addLayer(popup, true, screen::kPopupZ);
}

// Restarting the timer is enough, because sendPingMessage reset the counters before it opened the
// popup.
void PlayScene::onPingErrorEndYesClicked() {
    schedule(&PlayScene::pingTick, kPingInterval);
}

void PlayScene::onPingErrorEndNoClicked() {
    onErrorEndClicked();
}

void PlayScene::onErrorEndClicked() {
    setTouchEnabled(false);
    leaveScene(1.0F);
}

// --- the game service's room events and errors -----------------------------------------------

void PlayScene::onSetData(std::string text) {
    if (!listensOnline()) {
        return;
    }
    Json::Value event;
    if (!json::parse(text, event)) {
        return;
    }
    const std::string name = json::stringMember(event, "setdatacom");
    if (ztutils::iequals(name, "disconroom")) {
        if (!m_game->playing || m_online.myOut || m_online.oppOut) {
            toast(app().getstringDataStr("roomdisconnected"));
        } else {
            showMatchEndPopup(app().getstringDataStr("roomdisconnected"),
                              &PlayScene::OnClick_Quit_End);
        }
    } else if (ztutils::iequals(name, "oppout")) {
        if (!m_online.oppOut) {
            onOpponentOut();
        }
    } else if (ztutils::iequals(name, "myoutend")) {
        m_online.myOut = true;
        hideRetryButton();
    }
}

void PlayScene::onError(std::string text) {
    if (!listensOnline()) {
        return;
    }
    showMatchEndPopup(app().getstringDataStr("playgameerror") + "|[" +
                          peer::shownText(text, peer::kMaxShownErrorChars) + "]",
                      &PlayScene::onErrorEndClicked);
}

void PlayScene::stopMatchTimers() {
    unschedule(&PlayScene::pingTick);
    unschedule(&PlayScene::handshakeTick);
}

void PlayScene::onOpponentOut() {
    // Nobody is left to answer.
    stopMatchTimers();
    // Set before showOnlineResult runs, which reads it to hide the retry button under the result.
    m_online.oppOut = true;
    hideRetryButton();
    // Kept aside because haltGame clears playing, and the win below depends on it.
    const bool wasPlaying = m_game->playing;
    if (wasPlaying || m_game->state < kStateClosingVersus) {
        haltGame();
    }
    if (wasPlaying) {
        m_game->won = true;
        m_game->draw = false;
        m_game->ended = true;
        showOnlineResult();
    }
    showMatchEndPopup(app().getstringDataStr("oppout"), &PlayScene::OnClick_Quit_End);
}

// Stops the game without deciding it: won and draw are left for the caller. The state is written
// directly and stateChanged cleared, so kStateResultShown stands with no change left to process.
void PlayScene::haltGame() {
    unschedule(&PlaySceneCore::changeGameSt);
    stopGame();
    hideEffectLayer();
    initGameTime();
    GameData& record = *m_game;
    record.playing = false;
    record.stopped = true;
    record.state = kStateResultShown;
    record.stateChanged = false;
}

void PlayScene::showMatchEndPopup(const std::string& text, void (PlayScene::*ok)()) {
    // The first reason to end the match keeps the screen; later ones open no second popup, as when
    // the opponent leaves after badMove has shown its notice.
    if (m_online.endPopupOpen) {
        return;
    }
    m_online.endPopupOpen = true;
    PopLayer* popup = kit::noticePopup(text, PopCallback(this, ok));
    app().playSoundEffect("POP_WARN");
    addLayer(popup, true, screen::kPopupZ);
}

// --- results and leaving ---------------------------------------------------------------------

void PlayScene::showResultVersus() {
    if (!isOnline()) {
        PlaySceneCore::showResultVersus();
        return;
    }
    showOnlineResult();
}

void PlayScene::showOnlineResult() {
    unschedule(&PlaySceneCore::changeGameSt);
    const GameData& record = *m_game;
    const int32_t value = record.draw  ? play_flow::kResultDraw
                          : record.won ? play_flow::kResultOnlineWon
                                       : play_flow::kResultLost;
    showEffectLayer(3, value);
    countOnlineResult(value);
    if (value == play_flow::kResultOnlineWon) {
        app().playSoundEffect("WIN");
    }
    // Sent after countOnlineResult, so that the record passed on already includes this game.
    app().sendMyWinLose();
    player_data_refresh();
    if (m_online.myOut || m_online.oppOut) {
        hideRetryButton();
    }
}

// The result is added to the save data, the app's player info and this match's player, which must
// stay in step. A value that is neither a draw nor an online win counts as a loss.
void PlayScene::countOnlineResult(int32_t value) {
    SaveData& save = app().getSaveData();
    PlayerDataInfo& me = app().myInfo;
    PlayerGameInfo& my = *m_game->my;
    switch (value) {
        case play_flow::kResultDraw:
            save.setDraw(plusOne(save.getDraw()));
            me.draw = plusOne(me.draw);
            my.draw = plusOne(my.draw);
            break;
        case play_flow::kResultOnlineWon:
            save.setWin(plusOne(save.getWin()));
            me.win = plusOne(me.win);
            my.win = plusOne(my.win);
            break;
        default:
            save.setLose(plusOne(save.getLose()));
            me.lose = plusOne(me.lose);
            my.lose = plusOne(my.lose);
            break;
    }
    app().saveSaveData();
    app().setMyWinLose();
    if (value != play_flow::kResultLost) {
        AchievementReporter& reporter = app().getAchievementReporter();
        reporter.sendLeaderBoardScore(AchievementReporter::kOnlineRecord);
        reporter.sendMultiWinProgressAchievement(1);
    }
}

// Leaving during a game counts as a loss. playing is cleared first, so the loss cannot be counted
// again, and leaving shuts listensOnline before the service is told.
void PlayScene::leaveMatch() {
    m_online.leaving = true;
    if (m_game->playing) {
        m_game->playing = false;
        countOnlineResult(play_flow::kResultLost);
    }
    sendLeaveMatch();
}

// For an end that did not pass through leaveScene, which would have set leaving. Without the
// manager there is no place to count a loss, so nothing is done.
void PlayScene::leaveMatchAtEnd() {
    if (!isOnline() || m_online.leaving || AppManager::sharedAppManager() == nullptr) {
        return;
    }
    leaveMatch();
}

void PlayScene::leaveScene(float fadeSeconds) {
    if (isOnline()) {
        // A second call, say from a popup button during the fade, must not start another exit or
        // send the command twice.
        if (m_online.leaving) {
            return;
        }
        stopMatchTimers();
        // Counted now, while the manager is sure to be there.
        leaveMatch();
    }
    PlaySceneCore::leaveScene(fadeSeconds);
}

}  // namespace gridora
