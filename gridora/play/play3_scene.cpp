#include "gridora/play/play3_scene.h"

#include "engine2d/input/Touch.h"
#include "engine2d/scene/Scene.h"
#include "gridora/app/app_manager.h"
#include "gridora/engines/grd_engine.h"
#include "gridora/play/game_data.h"
#include "gridora/play/p3_pause_layer.h"
#include "gridora/play/play_flow.h"

namespace gridora {

using engine2d::Touch;

int32_t Play3Scene::m_gamemode = 0;

namespace {

constexpr int kBoardSide = 3;
constexpr float kClosingSeconds = 2.0F;

PlayMode playMode() {
    return Play3Scene::m_gamemode == 0 ? PlayMode::Single : PlayMode::TwoPlayer;
}

}  // namespace

engine2d::Scene* Play3Scene::scene() {
    engine2d::Scene* scene = engine2d::Scene::create();
    Play3Scene* layer = Play3Scene::create();
    scene->addChild(layer);
    app().setMainLayer(layer);
    return scene;
}

Play3Scene* Play3Scene::create() {
    auto* layer = new Play3Scene();
    return engine2d::autoreleased(layer, layer->init());
}

Play3Scene::Play3Scene()
    : PlaySceneCore({.boardSide = kBoardSide,
                     .closingSeconds = kClosingSeconds,
                     .startLabel = playMode() == PlayMode::Single ? "SINGLE3" : "2PLAYER3",
                     .screenName = "PLAY3"}),
      m_engine(std::make_unique<GrdEngine>(3, 3, 3)),
      m_game(std::make_unique<P3_GameData>(playMode())) {
    m_game->engine = m_engine.get();
    m_aiThread.setEngine(m_engine.get());
    setUpPlayers();
}

GameData& Play3Scene::game() const {
    return *m_game;
}

PauseLayerBase* Play3Scene::createPauseLayer() {
    return P3_PauseLayer::create();
}

// --- new games ------------------------------------------------------------------------------

void Play3Scene::omok_init() {
    m_engine->O_init_ready();
    m_pending = false;
    m_shown.fill(false);
}

void Play3Scene::resetGameTime(float limit) {
    PlaySceneCore::resetGameTime(limit);
    if (isSingle()) {
        m_game->checkChangeGameTimeData(limit);
    }
}

void Play3Scene::prepareFirstGame() {
    m_round = 1;
    m_game->points = 0;
    m_game->lastLimit = 0.0F;
}

int32_t Play3Scene::nextGameStone() const {
    // A run's games open with the player; the result of the last game may swap the marks.
    return isSingle() ? kStoneFirst
                      : play_flow::versusStoneForNextGame(*m_game, app().playSettings.firstMove);
}

int32_t Play3Scene::getPoints() const {
    return m_game->points;
}

void Play3Scene::setPoints(int32_t points) {
    m_game->points = points;
}

void Play3Scene::resetRun() {
    prepareFirstGame();
    stopGame();
    resetGame();
}

void Play3Scene::retryGame() {
    if (isSingle()) {
        resetRun();
    } else {
        PlaySceneCore::retryGame();
    }
}

// --- the board ------------------------------------------------------------------------------

void Play3Scene::clearBoardMarks() {
    m_cursor->setVisible(false);
}

bool Play3Scene::boardEnded() const {
    return m_engine->O_is_end();
}

bool Play3Scene::endedInDraw() const {
    // A ninth stone without a completed line is a draw.
    return m_engine->winner() == 0;
}

BoardCell Play3Scene::lastMove() const {
    return {m_engine->O_get_lastY(), m_engine->O_get_lastX()};
}

int32_t Play3Scene::stoneAt(BoardCell cell) const {
    return m_engine->O_get_point(cell.row, cell.column);
}

std::vector<BoardCell> Play3Scene::winLine() const {
    std::vector<BoardCell> cells;
    for (const int32_t index : *m_engine->O_get_winXY()) {
        cells.push_back({index / 3, index % 3});
    }
    return cells;
}

bool Play3Scene::onClick_BoardBack(TouchSprite* /*sender*/, Touch* touch, tagCLICK_EVENT_ID event,
                                   int /*tag*/, bool inside) {
    if (!isTouchEnabled() || !isLocalMove()) {
        return false;
    }
    if (!inside) {
        m_cursor->setVisible(false);
        return false;
    }
    int row = 0;
    int column = 0;
    const bool free = cellAt(getBoard()->convertTouchToNodeSpace(touch), row, column) &&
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
    app().playSoundEffect("STONE_PUT");
    drawStone();
    ++m_game->moveCount;
    put_stone_ani(row, column, m_game->turn);
    player_turn();
}

// --- results --------------------------------------------------------------------------------

void Play3Scene::showResultSingle() {
    const play_flow::SingleOutcome outcome = play_flow::singleOutcome(*m_game);
    switch (outcome) {
        case play_flow::SingleOutcome::Drawn:
            ++m_round;
            m_game->points += 1;
            addSinglePointAni(1);
            break;
        case play_flow::SingleOutcome::Won:
            ++m_round;
            m_game->points += 5;
            addSinglePointAni(5);
            app().playSoundEffect("WIN");
            break;
        case play_flow::SingleOutcome::Lost:
            if (!app().getReviewClicked()) {
                app().setReviewPlayCnt(app().getReviewPlayCnt() + 1);
            }
            m_game->lastLimit = 0.0F;
            m_round = 1;
            break;
    }
    showEffectLayer(3, play_flow::singleResult(outcome));
}

}  // namespace gridora
