#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gridora/engines/omok_board.h"
#include "gridora/engines/omok_computer.h"
#include "gridora/play/game_data.h"
#include "gridora/play/omok_ai_thread.h"
#include "gridora/play/peer_protocol.h"
#include "gridora/play/play_scene_core.h"

namespace engine2d {
class Label;
class Scene;
class Sprite;
class Touch;
}  // namespace engine2d

namespace gridora {

struct PlaySettings;

// The five-in-a-row screen on the 15 x 15 board: one game at a time against the computer at a
// level (mode 0), two players on one device (mode 1), or an online match (mode 2). The game flow,
// clocks, effects, pause and leaving are the play scenes' own (PlaySceneCore); this is the board
// with its select-then-confirm input, the stones, the last-move and double-three markers, the
// single-player points and the layout of each mode.
class PlayScene : public PlaySceneCore {
public:
    // Set by the caller before the scene is created: 0 single player, 1 two players, 2 online.
    static int32_t m_gamemode;
    // 1: online, the side holding stone 1 may not make a double three.
    static int32_t m_game33Mode;

    // A new engine scene holding a new PlayScene, registered as the main layer.
    static engine2d::Scene* scene();
    static PlayScene* create();
    ~PlayScene() override;
    PlayScene(const PlayScene&) = delete;
    PlayScene& operator=(const PlayScene&) = delete;

    void omok_init() override;
    void setPaues(bool pause) override;

    bool onClick_BoardBack(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                           int tag, bool inside);
    bool onClick_PutStone(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                          int tag, bool inside);
    void stone_33Check();
    void stone_33Clear();

    void drawStone() override;
    void put_stone_ani(int row, int column, int32_t code) override;
    void put_stone_ani_end(engine2d::Node* sprite);
    void player_data_refresh() override;
    void draw(engine2d::Renderer& renderer, const engine2d::AffineTransform& nodeToWorld) override;

    std::optional<engine2d::Vec2> placeButtonOnScreen() const override;

    // --- the online match (mode 2) ---
    // Bad moves of the opponent's device after which the match is left.
    static constexpr int kMaxBadMoves = 3;
    static constexpr float kPingInterval = 5.0F;
    // How often the first mover repeats the start handshake until it is answered.
    static constexpr float kHandshakeRepeat = 1.0F;

    // NOLINTBEGIN(performance-unnecessary-value-param)
    void onMessage(std::string text) override;
    void onSetData(std::string text) override;
    void onError(std::string text) override;
    // NOLINTEND(performance-unnecessary-value-param)
    void setTimeOver() override;
    void setMyGiveup();
    void setGiveup(bool giveUp);
    void setMyRetry(bool retry);
    void setOppRetry(bool retry);
    void setOppRetryCheckTimer(float dt);
    void pingTick(float dt);
    void sendPingMessage();
    void checkPingAckMessage();
    void onPingErrorEndYesClicked();
    void onPingErrorEndNoClicked();
    void onErrorEndClicked();
    void retryGame() override;
    void retryFromPause() override;
    void leaveScene(float fadeSeconds) override;
    void onPause() override;
    void update(float dt) override;

    bool isMyOut() const { return m_online.myOut; }
    bool isOppOut() const { return m_online.oppOut; }
    int getPingQuality() const { return m_online.pingQuality; }
    int getBadMoves() const { return m_online.badMoves; }

    // What tests and benchmarks read.
    GameData* getGameData() const { return m_game.get(); }
    OmokAiThread& getAiThread() { return m_aiThread; }
    const OmokComputerPlayer& getComputerPlayer() const { return m_computerPlayer; }
    BoardCell getSelection() const { return m_selected; }
    bool isTouching() const { return m_touching; }

    // Board geometry in the board's own points: cells of 32, the first centre at (17, 16).
    static engine2d::Vec2 cellCentre(int row, int column);
    // The cell under a point of the board, which may lie off the grid (then it is not valid).
    static BoardCell cellAt(const engine2d::Vec2& boardPoint);
    static bool isValidCell(BoardCell cell);

protected:
    PlayScene();

    GameData& game() const override { return *m_game; }
    ComputerWorker& computer() override { return m_aiThread; }
    void buildElements() override;
    PauseLayerBase* createPauseLayer() override;
    void prepareFirstGame() override;
    int32_t nextGameStone() const override;
    void clearBoardMarks() override;
    void beginTurnStep() override {
        ++m_online.turn;
        stone_33Clear();
    }
    void onTurnPassed() override { stone_33Check(); }
    void endTurnStep() override;
    bool boardEnded() const override;
    bool endedInDraw() const override;
    BoardCell lastMove() const override;
    int32_t stoneAt(BoardCell cell) const override;
    std::vector<BoardCell> winLine() const override;
    engine2d::Vec2 cellPosition(BoardCell cell) const override {
        return cellCentre(cell.row, cell.column);
    }
    void addLineSpark(engine2d::Node* spark, BoardCell cell) override;
    void buildSideName(float x, float y, bool isMe) override;
    void buildResultPanel(engine2d::Node* resultLayer) override;
    std::string moverName() const override;
    void showResultSingle() override;
    bool showResult(int value) override;
    bool init() override;
    void prepareNextGame() override;
    void showResultVersus() override;

private:
    // The scene plays on the engine's board.
    static constexpr int kSide = kOmokSize;
    static constexpr std::size_t kCells = static_cast<std::size_t>(kSide) * kSide;

    struct RecordLabels {
        engine2d::Label* win = nullptr;
        engine2d::Label* lose = nullptr;
    };

    // The previous scene on the game's one board stops its computer and its clocks.
    void takeOverBoard();
    void buildBoard();
    void buildStones(TouchSprite* board);
    void buildSelection(TouchSprite* board);
    void buildOkButton();
    void buildOnlinePanels();
    RecordLabels buildRecordPanel(float x);
    // The selection's marks: the marker, the mover's preview and the OK button's arrows.
    void showSelection(BoardCell cell);
    void hideSelection();
    void clearSelection();
    // Online with m_game33Mode 1.
    bool doubleThreeRule() const;
    // Under that rule the side to move holds stone 1.
    bool moverBarredFromDoubleThree() const;
    bool isPlaceable(BoardCell cell) const;
    bool refusedAsDoubleThree(BoardCell cell) const;
    void placeStone(BoardCell cell);
    void okButtonOff(float dt);
    void updateCrossHair();
    void scoreSingleWin();
    void showWinGain();

    // Where a turn message of the opponent's device stands.
    enum class PeerTurn { Take, Hold, Stale, Bad };
    struct OnlineMatch {
        // Games of the match begun before this one, and turns of this game taken: turn
        // messages carry both, so that a repeated one is known.
        int32_t game = 0;
        int32_t turn = 0;
        bool myOut = false;
        bool oppOut = false;
        bool leaving = false;
        // A popup that ends the match is open; one at a time.
        bool endPopupOpen = false;
        bool protocolBroken = false;
        int badMoves = 0;
        bool retryCheckScheduled = false;
        bool pingAcked = true;
        int pingMissed = 0;
        int pingQuality = 4;
        int64_t pingSentMs = 0;
        // Turns of this game that came before this device began to play it.
        std::vector<peer::Message> held;
    };

    bool isOnline() const;
    bool listensOnline() const;
    void startOnlineMatch();
    void handshakeTick(float dt);
    void sendPeer(peer::Command command, Json::Value members = Json::Value(Json::objectValue));
    // The members that tie a message to the game being played, and to its turn.
    Json::Value gameMembers() const;
    Json::Value turnMembers() const;
    void onPeerMessage(const peer::Message& message);
    void onPeerTurn(const peer::Message& message);
    PeerTurn classifyTurn(const peer::Message& message) const;
    void placeOpponentStone(BoardCell cell);
    void badMove();
    bool isGameMessage(const Json::Value& body) const;
    void replayHeldTurns();
    void onOpponentOut();
    // The game is over and both sides asked for the next one.
    bool retryAgreed() const;
    void stopMatchTimers();
    // The game or its start stops where it is, and nothing of it runs on.
    void haltGame();
    // A side gave up: the game is over and goes to its result, won here when the opponent gave up.
    void endByGiveUp(bool won);
    void showOnlineResult();
    void countOnlineResult(int32_t value);
    // Leaves the match; a game left while it is played is lost.
    void leaveMatch();
    // A scene that goes without having left (the application ends) still leaves the match.
    void leaveMatchAtEnd();
    void sendMove(BoardCell cell);
    void showMatchEndPopup(const std::string& text, void (PlayScene::*ok)());
    void showPingErrorPopup();
    void showPingQuality();

    // Declared first so that it goes last: the worker (below) plays through it.
    OmokComputerPlayer m_computerPlayer;
    std::unique_ptr<GameData> m_game;
    OmokAiThread m_aiThread;

    // The stone code of each cell whose placing animation has ended (0: not shown), the scene's
    // own copy, so that drawing never reads the board the computer may be writing.
    std::array<int32_t, kCells> m_shown{};
    // Enough stones of each colour for every cell: time-outs let one side place far more stones
    // than the other.
    std::array<engine2d::Sprite*, kCells> m_crosses{};
    std::array<engine2d::Sprite*, kCells> m_noughts{};
    bool m_pending = false;
    BoardCell m_pendingCell{-1, -1};
    int32_t m_pendingCode = 0;
    // The last stone placed, recorded on this thread when its animation starts.
    BoardCell m_lastMove{-1, -1};

    BoardCell m_selected{-1, -1};
    bool m_touching = false;
    engine2d::Sprite* m_crossHairX = nullptr;
    engine2d::Sprite* m_crossHairY = nullptr;
    engine2d::Sprite* m_selectMarker = nullptr;
    engine2d::Sprite* m_previewX = nullptr;
    engine2d::Sprite* m_previewO = nullptr;
    TiledSprite* m_lastMoveMarker = nullptr;
    TouchSprite* m_okButton = nullptr;
    engine2d::Sprite* m_okArrowLeft = nullptr;
    engine2d::Sprite* m_okArrowRight = nullptr;
    std::vector<engine2d::Sprite*> m_33Markers;

    engine2d::Label* m_oppNameLabel = nullptr;
    RecordLabels m_myRecord;
    RecordLabels m_oppRecord;

    TiledSprite* m_pingIndicator = nullptr;
    OnlineMatch m_online;

    engine2d::Node* m_pointsPanel = nullptr;
    engine2d::Label* m_totalPointsLabel = nullptr;
    engine2d::Label* m_gainLabel = nullptr;
};

}  // namespace gridora
