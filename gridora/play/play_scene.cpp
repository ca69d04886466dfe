/*
 * Runs five-in-a-row games on a board that the engine keeps once for the whole program. A touch on
 * the board sets m_selected, the confirm button hands that cell to placeStone, and placeStone
 * writes it to the engine, starts the animation, tells the other device when online and passes the
 * turn. The board queries translate the engine's answers for the shared scene flow. Because there
 * is one board, omok_init first takes it over from a previous scene, whose computer may still be
 * using it. A single-player win ends in saved points and reports.
 */
#include "gridora/play/play_scene.h"

#include "engine2d/input/Touch.h"
#include "engine2d/scene/Scene.h"
#include "gridora/app/app_manager.h"
#include "gridora/app/save_data.h"
#include "gridora/engines/omok_board.h"
#include "gridora/play/game_data.h"
#include "gridora/play/pause_layer.h"
#include "gridora/play/play_flow.h"
#include "gridora/ui/scene_kit.h"
#include "gridora/ui/tiled_sprite.h"

namespace gridora {

using engine2d::Touch;

// Read through playMode while a scene is constructed. m_game33Mode below is read anew on each
// double-three query, so changing it during a game takes effect at once.
int32_t PlayScene::m_gamemode = 0;
int32_t PlayScene::m_game33Mode = 0;

namespace {

constexpr float kClosingSeconds = 3.0F;
constexpr float kOkButtonOffDelay = 0.01F;

// The scene whose computer may be thinking on the game's one board.
PlayScene* g_boardUser = nullptr;

PlayMode playMode() {
    switch (PlayScene::m_gamemode) {
        case 1:
            return PlayMode::TwoPlayer;
        case 2:
            return PlayMode::Online;
        default:
            return PlayMode::Single;
    }
}

std::string startLabel() {
    switch (playMode()) {
        case PlayMode::TwoPlayer:
            return "2PLAYER";
        case PlayMode::Online:
            return "MULTI";
        case PlayMode::Single:
            break;
    }
    return "SINGLE";
}

}  // namespace

engine2d::Scene* PlayScene::scene() {
    engine2d::Scene* scene = engine2d::Scene::create();
    PlayScene* layer = PlayScene::create();
    scene->addChild(layer);
    app().setMainLayer(layer);
    return scene;
}

PlayScene* PlayScene::create() {
    auto* layer = new PlayScene();
    return engine2d::autoreleased(layer, layer->init());
}

// The base is built before m_game exists, so its label has to come from the static mode and not
// from the game record.
PlayScene::PlayScene()
    : PlaySceneCore({.boardSide = kSide,
                     .closingSeconds = kClosingSeconds,
                     .startLabel = startLabel(),
                     .screenName = "PLAY"}),
      m_game(std::make_unique<GameData>(playMode())) {
    m_aiThread.setPlayer(&m_computerPlayer);
    setUpPlayers();
}

PlayScene::~PlayScene() {
    leaveMatchAtEnd();
    // A scene that took over the board has already put itself here, and its claim must survive the
    // end of this one.
    if (g_boardUser == this) {
        g_boardUser = nullptr;
    }
}

PauseLayerBase* PlayScene::createPauseLayer() {
    return PauseLayer::create();
}

// --- new games ------------------------------------------------------------------------------

void PlayScene::omok_init() {
    // This comes before the reset: a previous scene's computer could otherwise write to the board
    // just cleared.
    takeOverBoard();
    O_init_ready();
    m_pending = false;
    m_shown.fill(0);
    m_lastMove = {-1, -1};
}

void PlayScene::takeOverBoard() {
    if (g_boardUser != nullptr && g_boardUser != this) {
        // The scene this one replaces is on its way out, and its computer may be thinking on
        // the board: it stops thinking, and nothing of it reaches the board again.
        PlayScene& previous = *g_boardUser;
        // Timers and touches go first so that they cannot start new work; the player is taken from
        // the thread only after _stop and Close.
        previous.unscheduleAllCallbacks();
        previous.unscheduleUpdate();
        previous.setTouchEnabled(false);
        previous.m_aiThread._stop();
        previous.m_aiThread.Close();
        previous.m_aiThread.setPlayer(nullptr);
    }
    g_boardUser = this;
}

void PlayScene::prepareFirstGame() {
    m_computerPlayer.setLevel(m_game->level);
}

int32_t PlayScene::nextGameStone() const {
    const GameData& record = *m_game;
    if (isSingle()) {
        return record.my->stone;
    }
    // The stones swap after each game, whoever won, so the side barred from double threes changes
    // too: stone 1 now means stone 2 next.
    if (doubleThreeRule() && record.ended) {
        return play_flow::otherStone(record.my->stone);
    }
    return play_flow::versusStoneForNextGame(record, app().playSettings.firstMove);
}

// --- the board ------------------------------------------------------------------------------

bool PlayScene::boardEnded() const {
    return O_is_end();
}

// Meaningful only once boardEnded is true: a game still running has no completed line either.
bool PlayScene::endedInDraw() const {
    // Without a completed line: a full board, or a computer that found no room. A five made
    // by the last free cell is a win.
    return winLine().empty();
}

BoardCell PlayScene::lastMove() const {
    // The engine's Y is the row and its X the column; swapped, they would name the mirrored cell.
    return {O_get_lastY(), O_get_lastX()};
}

int32_t PlayScene::stoneAt(BoardCell cell) const {
    return O_get_point(cell.row, cell.column);
}

std::vector<BoardCell> PlayScene::winLine() const {
    int8_t rows[5];
    int8_t columns[5];
    O_get_winXY(rows, columns);
    std::vector<BoardCell> cells;
    // A negative first row means there is no line, and the other entries are then not read.
    if (rows[0] < 0) {
        return cells;
    }
    for (std::size_t i = 0; i < 5; ++i) {
        cells.push_back({rows[i], columns[i]});
    }
    return cells;
}

bool PlayScene::isValidCell(BoardCell cell) {
    return omok_on_board(cell.row, cell.column);
}

bool PlayScene::doubleThreeRule() const {
    return m_game->mode() == PlayMode::Online && m_game33Mode == 1;
}

bool PlayScene::moverBarredFromDoubleThree() const {
    return doubleThreeRule() && m_game->turn == kStoneFirst;
}

bool PlayScene::refusedAsDoubleThree(BoardCell cell) const {
    return moverBarredFromDoubleThree() && O_put_check_33(cell.row, cell.column, kStoneFirst) == 1;
}

bool PlayScene::isPlaceable(BoardCell cell) const {
    // The order matters: a cell off the grid, such as the cleared selection {-1, -1}, must be
    // rejected before the engine looks it up.
    return isValidCell(cell) && O_get_point(cell.row, cell.column) == 0 &&
           !refusedAsDoubleThree(cell);
}

// --- input ----------------------------------------------------------------------------------

bool PlayScene::onClick_BoardBack(TouchSprite* /*sender*/, Touch* touch, tagCLICK_EVENT_ID event,
                                  int /*tag*/, bool inside) {
    if (!isTouchEnabled() || !isLocalMove()) {
        return false;
    }
    if (!inside) {
        m_touching = false;
        return false;
    }
    m_touching = true;
    m_selected = cellAt(getBoard()->convertTouchToNodeSpace(touch));
    switch (event) {
        // A new press withdraws the earlier choice, so it cannot be confirmed while the finger
        // looks for another cell.
        case CLICK_EVENT_BEGAN:
            hideSelection();
            m_okButton->setEnabled(false);
            break;
        case CLICK_EVENT_MOVED:
            break;
        case CLICK_EVENT_ENDED:
            m_touching = false;
            if (isPlaceable(m_selected)) {
                showSelection(m_selected);
            } else {
                hideSelection();
                m_okButton->setEnabled(false);
            }
            break;
    }
    return true;
}

bool PlayScene::onClick_PutStone(TouchSprite* /*sender*/, Touch* /*touch*/, tagCLICK_EVENT_ID event,
                                 int /*tag*/, bool inside) {
    return kit::onRelease(*this, event, inside, [this] {
        if (!isLocalMove()) {
            return;
        }
        // Copied first, because clearSelection resets m_selected to {-1, -1}.
        const BoardCell cell = m_selected;
        // At once: a second release in the same frame finds the button off and no selection.
        clearSelection();
        // Tested again here: m_selected follows the finger and may hold a cell that was never
        // accepted.
        if (isPlaceable(cell)) {
            placeStone(cell);
        }
    });
}

// The stone placed is that of the side whose turn it is. player_turn must stay last, because the
// engine call, the animation and the isMyturn test all need the turn to be still the mover's.
void PlayScene::placeStone(BoardCell cell) {
    O_put_stone(cell.row, cell.column, m_game->turn);
    app().playSoundEffect("STONE_PUT");
    drawStone();
    ++m_game->moveCount;
    put_stone_ani(cell.row, cell.column, m_game->turn);
    // Online, the mover's device tells the other one.
    if (m_game->mode() == PlayMode::Online && m_game->isMyturn()) {
        sendMove(cell);
    }
    player_turn();
}

void PlayScene::clearSelection() {
    hideSelection();
    m_touching = false;
    m_selected = {-1, -1};
    m_okButton->setEnabled(false);
}

void PlayScene::clearBoardMarks() {
    stone_33Clear();
    clearSelection();
    m_lastMoveMarker->setVisible(false);
}

void PlayScene::endTurnStep() {
    // The selection belonged to the side that has just moved (or run out of time).
    hideSelection();
    m_touching = false;
    m_selected = {-1, -1};
    // The button goes off by a timer 0.01 seconds later, not at once as in clearSelection.
    scheduleOnce(&PlayScene::okButtonOff, kOkButtonOffDelay);
}

void PlayScene::okButtonOff(float /*dt*/) {
    m_okButton->setEnabled(false);
}

std::optional<engine2d::Vec2> PlayScene::placeButtonOnScreen() const {
    return m_okButton->convertToWorldSpaceAR(engine2d::Vec2());
}

// --- the double-three markers ---------------------------------------------------------------

void PlayScene::stone_33Check() {
    // New markers are added without removing old ones, so stone_33Clear must run between two calls
    // or the markers pile up.
    if (!moverBarredFromDoubleThree()) {
        return;
    }
    for (int row = 0; row < kSide; ++row) {
        for (int column = 0; column < kSide; ++column) {
            const int code = O_get_point(row, column);
            if (code == kStoneFirst || code == kStoneSecond ||
                O_put_check_33(row, column, kStoneFirst) != 1) {
                continue;
            }
            engine2d::Sprite* marker = kit::picture("game/not.png");
            marker->setPosition(cellCentre(row, column));
            getBoard()->addChild(marker, 4);
            m_33Markers.push_back(marker);
        }
    }
}

void PlayScene::stone_33Clear() {
    for (engine2d::Sprite* marker : m_33Markers) {
        marker->removeFromParent();
    }
    m_33Markers.clear();
}

// --- pause ----------------------------------------------------------------------------------

void PlayScene::setPaues(bool pause) {
    // Taken before the base call, which may change the state. A second request during a pause
    // gives false, so the time limit is not started again.
    const bool pausing = pause && m_game->state != kStatePaused;
    PlaySceneCore::setPaues(pause);
    if (pausing && m_game->mode() == PlayMode::Online) {
        static_cast<PauseLayer*>(getPauseLayer())->startPauseLimit();
    }
}

// --- turns and results ----------------------------------------------------------------------

std::string PlayScene::moverName() const {
    if (m_game->mode() != PlayMode::Online) {
        return PlaySceneCore::moverName();
    }
    return m_game->isMyturn() ? m_game->my->realname : m_game->opp->name;
}

void PlayScene::showResultSingle() {
    // Every result counts towards the review request here, not only the lost ones.
    if (!app().getReviewClicked()) {
        app().setReviewPlayCnt(play_flow::addSaturated(app().getReviewPlayCnt(), 1));
    }
    const play_flow::SingleOutcome outcome = play_flow::singleOutcome(*m_game);
    showEffectLayer(3, play_flow::singleResult(outcome));
    if (outcome == play_flow::SingleOutcome::Won) {
        app().playSoundEffect("WIN");
        scoreSingleWin();
    }
}

void PlayScene::scoreSingleWin() {
    SaveData& save = app().getSaveData();
    const int32_t level = m_game->level;
    // A win at level 3 with stone 2 adds 2 * 500 = 1000 points; at the 32-bit limit the total
    // stays put instead of wrapping.
    save.setSingleWinPoint(play_flow::addSaturated(
        save.getSingleWinPoint(), play_flow::singleWinPoints(level, m_game->my->stone)));
    save.setSingleWinCnt(play_flow::addSaturated(save.getSingleWinCnt(), 1));
    // The cleared level only rises: with 5 saved, a win at level 3 leaves 5.
    if (level > save.getSingleClearLv()) {
        save.setSingleClearLv(level);
    }
    // Saved once points, wins and level are all set, and before the cloud copy and the reports go
    // out.
    app().saveSaveData();
    // Every writer of the record also refreshes the host's cloud copy of it.
    app().setMyWinLose();
    AchievementReporter& reporter = app().getAchievementReporter();
    reporter.sendLeaderBoardScore(AchievementReporter::kSinglePoints);
    reporter.sendSingleAchievement_winAiLevel(level);
}

}  // namespace gridora
