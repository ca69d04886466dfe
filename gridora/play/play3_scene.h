#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "gridora/play/p3_omok_ai_thread.h"
#include "gridora/play/play_scene_core.h"

namespace engine2d {
class Label;
class Scene;
class Sprite;
class Touch;
}  // namespace engine2d

namespace gridora {

class GrdEngine;
class P3_GameData;

// The noughts-and-crosses screen: an endless run against the computer (mode 0) whose move time
// shrinks as the points grow, or two players on one device (mode 1). The game flow, clocks,
// effects, pause and leaving are the play scenes' own (PlaySceneCore); this is the 3 x 3 board,
// its stones and touches, the run's points and rounds, and the layout.
class Play3Scene : public PlaySceneCore {
public:
    // Set by the caller before the scene is created: 0 single player, 1 two players.
    static int32_t m_gamemode;

    // A new engine scene holding a new Play3Scene, registered as the main layer.
    static engine2d::Scene* scene();
    static Play3Scene* create();
    Play3Scene(const Play3Scene&) = delete;
    Play3Scene& operator=(const Play3Scene&) = delete;

    void omok_init() override;
    void resetGameTime(float limit) override;
    void retryGame() override;

    bool onClick_BoardBack(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                           int tag, bool inside);

    void drawStone() override;
    void put_stone_ani(int row, int column, int32_t code) override;
    void put_stone_ani_end(engine2d::Node* sprite);
    void addSinglePointAni(int32_t points);
    void player_data_refresh() override;

    // What tests and benchmarks read and set.
    const std::array<int32_t, 2>& getVersusWins() const { return m_versusWins; }
    P3_GameData* getGameData() const { return m_game.get(); }
    GrdEngine* getEngine() const { return m_engine.get(); }
    P3_OmokAiThread& getAiThread() { return m_aiThread; }
    int32_t getPoints() const;
    void setPoints(int32_t points);
    int32_t getRound() const { return m_round; }
    void setRound(int32_t round) { m_round = round; }
    // Starts a new single-player run: 0 points, round 1, the first game's move time.
    void resetRun();

    // Board geometry in the board's own points: cells of 155, the first centre at 86.
    static engine2d::Vec2 cellCentre(int row, int column);
    // The cell under a point of the board; false when it lies off the grid.
    static bool cellAt(const engine2d::Vec2& boardPoint, int& row, int& column);

protected:
    Play3Scene();

    GameData& game() const override;
    ComputerWorker& computer() override { return m_aiThread; }
    void buildElements() override;
    PauseLayerBase* createPauseLayer() override;
    void prepareFirstGame() override;
    int32_t nextGameStone() const override;
    void clearBoardMarks() override;
    bool boardEnded() const override;
    bool endedInDraw() const override;
    BoardCell lastMove() const override;
    int32_t stoneAt(BoardCell cell) const override;
    std::vector<BoardCell> winLine() const override;
    engine2d::Vec2 cellPosition(BoardCell cell) const override {
        return cellCentre(cell.row, cell.column);
    }
    void buildSideName(float x, float y, bool isMe) override;
    void buildRoundCaption(engine2d::Node* startLayer) override;
    bool showRoundCaption() override;
    void buildResultPanel(engine2d::Node* resultLayer) override;
    void showResultSingle() override;
    bool showResult(int value) override;

private:
    void buildBestScore();
    // Two players: the games each has won since the scene opened.
    void buildVersusTally();
    void refreshVersusTally();
    void buildBoard();
    void placeStone(int row, int column);
    void endRun();

    // Declared first so that it goes last: the worker (below) may be thinking on it.
    std::unique_ptr<GrdEngine> m_engine;
    std::unique_ptr<P3_GameData> m_game;
    P3_OmokAiThread m_aiThread;

    engine2d::Sprite* m_cursor = nullptr;
    std::array<engine2d::Sprite*, 9> m_crosses{};
    std::array<engine2d::Sprite*, 9> m_noughts{};
    std::array<bool, 9> m_shown{};
    bool m_pending = false;
    int m_pendingRow = 0;
    int m_pendingColumn = 0;
    int32_t m_round = 1;

    engine2d::Label* m_bestLabel = nullptr;
    engine2d::Label* m_pointsLabel = nullptr;
    engine2d::Sprite* m_roundImage = nullptr;
    engine2d::Label* m_roundNumber = nullptr;
    engine2d::Node* m_finalPanel = nullptr;
    engine2d::Label* m_finalBestLabel = nullptr;
    engine2d::Label* m_finalPointsLabel = nullptr;
    engine2d::Node* m_newBadge = nullptr;
    std::array<int32_t, 2> m_versusWins{};  // the first player's, the second player's
    std::array<engine2d::Label*, 2> m_versusWinLabels{};
};

}  // namespace gridora
