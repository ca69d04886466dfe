#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine2d/base/Geometry.h"
#include "engine2d/base/RefPtr.h"
#include "gridora/play/board_pointing.h"
#include "gridora/service/zt_play_game_listener.h"
#include "gridora/ui/touch_sprite.h"
#include "gridora/ui/zt_layer.h"

namespace engine2d {
class Label;
class Node;
class Scene;
class Sprite;
class Touch;
}  // namespace engine2d

namespace gridora {

class ComputerWorker;
class GameData;
class PauseLayerBase;
struct PlayerGameInfo;
class TiledSprite;

// The numbers and names in which the play scenes differ.
struct PlaySceneRules {
    // Cells per side; the board is over once every cell holds a stone.
    int32_t boardSide;
    // The closing animation of a game that ended with a line.
    float closingSeconds;
    // Analytics: the label of the start event and the screen's name.
    std::string startLabel;
    std::string screenName;
};

// What both play scenes are: the game flow on the main thread (a state checker 60 times a second,
// the frame update for the clocks, one-shot timers for the phases of a game), the computer's move
// on its worker thread while the board is closed to touches, pause and the pause overlay, the back
// key's question, entering and leaving, and what they show alike: the frame, the side clocks and
// warnings, the start effect, the closing animation and the result screen's common parts. A scene
// adds its board, stones and input, its points and result values, and its layout.
class PlaySceneCore : public ZtLayer, public ZtPlayGameListener, public BoardPointing {
public:
    ~PlaySceneCore() override;
    PlaySceneCore(const PlaySceneCore&) = delete;
    PlaySceneCore& operator=(const PlaySceneCore&) = delete;

    // Game flow.
    // A new board: empty, no stone shown, no placing animation.
    virtual void omok_init() = 0;
    void initGame();
    void resetGame();
    void stopGame();
    void checkGameStateChangeTimer(float dt);
    void checkGameSt();
    void changeGameSt(float dt);
    void player_turn();
    void msgTurn();
    virtual void setTimeOver();
    void initGameTime();
    virtual void resetGameTime(float limit);
    void startAiThread(int32_t code);
    void aiEndCheck(float dt);
    void aiTimerCheck(float dt);
    void aiEndCallback();
    void stopAiThread();
    virtual void setPaues(bool pause);
    virtual void OnClick_Quit_End();
    void OnClick_Quit_Cancel();
    // Replaces the scene by the title with a fade.
    virtual void leaveScene(float fadeSeconds);
    // The next game, from the result screen's retry.
    virtual void retryGame();
    // The pause overlay's retry; online it is not a new game.
    virtual void retryFromPause() { retryGame(); }

    // Touch handlers.
    bool OnClick_Pause(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                       int tag, bool inside);
    bool OnClick_playerresult_retry(TouchSprite* sender, engine2d::Touch* touch,
                                    tagCLICK_EVENT_ID event, int tag, bool inside);
    bool OnClick_playerresult_menu(TouchSprite* sender, engine2d::Touch* touch,
                                   tagCLICK_EVENT_ID event, int tag, bool inside);
    bool onClick_GoShare(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                         int tag, bool inside);

    // Display.
    // Shows the stones of the cells whose placing animation has ended.
    virtual void drawStone() = 0;
    virtual void put_stone_ani(int row, int column, int32_t code) = 0;
    void checkTimer();
    void timewarnMyCB(float dt);
    void timewarnOppCB(float dt);
    void hideEffectLayer(float dt = 0);
    // Kind 0: the start effect; kind 3: the result screen with a result value.
    void showEffectLayer(int kind, int value);
    void showFinalAni();
    virtual void player_data_refresh() = 0;
    void onClick_GameReviewEnd();

    PauseLayerBase* getPauseLayer() const { return m_pauseLayer.get(); }
    TouchSprite* getBoard() const { return m_board; }

    // The board for pointers other than the finger; no place button unless the scene has one.
    int boardCells() const override { return m_rules.boardSide; }
    engine2d::Vec2 cellOnScreen(BoardCell cell) const override;
    std::optional<engine2d::Vec2> placeButtonOnScreen() const override { return std::nullopt; }

    void update(float dt) override;
    void draw(engine2d::Renderer& renderer, const engine2d::AffineTransform& nodeToWorld) override;
    void onPause() override;
    void onEnter() override;
    void onExitTransitionDidStart() override;
    void onInvited() override;

protected:
    explicit PlaySceneCore(PlaySceneRules rules);
    bool init() override;
    void onKeyReleased(engine2d::KeyCode key, engine2d::Event* event) override;

    // --- the scene's parts ---
    virtual GameData& game() const = 0;
    virtual ComputerWorker& computer() = 0;
    // The scene's elements, from the building blocks below; it places the board.
    virtual void buildElements() = 0;
    virtual PauseLayerBase* createPauseLayer() = 0;
    // The scene's own part of initGame and of resetGame, before the record is reset.
    virtual void prepareFirstGame() {}
    virtual void prepareNextGame() {}
    // The local (or first) player's stone in the game resetGame sets up.
    virtual int32_t nextGameStone() const = 0;
    // Takes off what the board shows besides the stones (cursor, selection).
    virtual void clearBoardMarks() = 0;
    // Around the turn step: before it, after the turn has passed to the other side, and at its
    // end (by default the board's marks are taken off).
    virtual void beginTurnStep() {}
    virtual void onTurnPassed() {}
    virtual void endTurnStep() { clearBoardMarks(); }
    // The board's end test: a completed line (or, on some boards, no room left).
    virtual bool boardEnded() const = 0;
    // For a game that has just ended: without a line.
    virtual bool endedInDraw() const = 0;
    virtual BoardCell lastMove() const = 0;
    virtual int32_t stoneAt(BoardCell cell) const = 0;
    // The cells of the completed line; empty without one.
    virtual std::vector<BoardCell> winLine() const = 0;
    // A cell's centre in the board's own points.
    virtual engine2d::Vec2 cellPosition(BoardCell cell) const = 0;
    // Puts a spark of the completed line at its cell: by default on the closing animation's
    // layer, which hides with the other effects.
    virtual void addLineSpark(engine2d::Node* spark, BoardCell cell);
    // The player's name or caption of one side, left-anchored at (x, y).
    virtual void buildSideName(float x, float y, bool isMe) = 0;
    // The start effect's round caption, built first on the start layer; shown in place of the
    // game caption when showRoundCaption says so.
    virtual void buildRoundCaption(engine2d::Node* /*startLayer*/) {}
    virtual bool showRoundCaption() { return false; }
    // The points panel of the result screen, between the sign and its buttons.
    virtual void buildResultPanel(engine2d::Node* /*resultLayer*/) {}
    // Who is to move, for the turn's toast; here the two players of one device.
    virtual std::string moverName() const;
    // State 14: scoring and the result value of a single-player game.
    virtual void showResultSingle() = 0;
    // State 13: two players' result (online games have their own).
    virtual void showResultVersus();
    // Prepares the result screen for a value; false when the screen stays hidden. Here: the two
    // players' values.
    virtual bool showResult(int value);

    // --- building blocks ---
    bool isSingle() const;
    // The game is played and the move is this device's to make: the board takes it.
    bool isLocalMove() const;
    // my and opp from the application's two player records, with the names of the mode.
    void setUpPlayers();
    void setMarks(int32_t myStone);
    void setBoardTouch(bool enabled);

    // The bottom and top panels.
    void buildFramePanels();
    // Puts the scene's board on the bottom panel (built first) and makes it the scene's board.
    void placeBoard(TouchSprite* board);
    // One side's half of the top panel from x: mark, flag, name, clock and bar.
    void buildSide(bool isMe, float x, const std::string& country);
    // The remaining move time in seconds and hundredths under a side's clock.
    void buildClockDigits(bool isMe, float x);
    void buildWarning();
    void buildPauseButton();
    void buildStartEffect();
    void buildClosingLayer();
    // Backdrop, share button at (shareX, 640), player banner, sign, the scene's panel, menu and
    // retry buttons.
    void buildResultLayer(const std::vector<std::string>& signTiles, float shareX);

    // The start effect's slide of a caption in from the left and out to the right.
    void slideCaptionIn(engine2d::Node* caption);
    // Each side's mark icon: the cross for stone 1.
    void refreshMarks();
    // For results that carry a run on: no result screen.
    void hideResultScreen();
    void setSignTile(int tile);
    // Online, once a side has left there is no next game to ask for.
    void hideRetryButton();
    // The sign of a result with a points panel sits higher.
    void raiseSign();
    // Analytics of a result worth sharing, and the share button.
    void offerShare();
    void showReviewRequest();

    // Sign tiles every scene has, in this order.
    static constexpr int kSignWin = 0;
    static constexpr int kSignLose = 1;
    static constexpr int kSignDraw = 2;

private:
    struct SideDisplay {
        TiledSprite* mark = nullptr;
        engine2d::Sprite* clockIcon = nullptr;
        engine2d::Sprite* clockAnimated = nullptr;
        engine2d::Sprite* bar = nullptr;
        float barHeight = 0;
        engine2d::Label* seconds = nullptr;
        engine2d::Label* hundredths = nullptr;
        bool warning = false;
        unsigned int warningSound = 0;
    };

    SideDisplay& side(bool isMe) { return isMe ? m_my : m_opp; }
    void clearRetryFlags();
    void showQuitPopup();
    // What pausing does besides the overlay: the game stands still (clocks, timers, the
    // computer's poll, animations) and host answers wait; and back again.
    void holdGame();
    void releaseGame();
    void showStartEffect();
    void prepareResultLayer();
    void pulseSign();
    void showTimeOverNotice();
    void showCaption(engine2d::Node* caption, float fromX, float toX, float y);
    void refreshSide(SideDisplay& side, const PlayerGameInfo& player,
                     void (PlaySceneCore::*repeat)(float));
    void stopWarning(SideDisplay& side, void (PlaySceneCore::*repeat)(float));
    // The mover's card lit while a game is played; scenes without time digits also hang a tab
    // under it.
    void buildTurnMarker();
    void refreshTurnMarker();
    static void refreshDigits(SideDisplay& side, const PlayerGameInfo& player);

    const PlaySceneRules m_rules;
    engine2d::RefPtr<PauseLayerBase> m_pauseLayer;
    // The back key's question holds the game until it is answered.
    bool m_quitQuestionHolds = false;
    // What is left of the computer's thinking pause when the scene counts it.
    std::optional<float> m_sceneThinking;
    TouchSprite* m_board = nullptr;

    SideDisplay m_my;
    SideDisplay m_opp;
    engine2d::Sprite* m_warning = nullptr;
    engine2d::Node* m_turnMarker = nullptr;

    engine2d::Node* m_startLayer = nullptr;
    engine2d::Sprite* m_gameImage = nullptr;
    engine2d::Sprite* m_startImage = nullptr;
    engine2d::Node* m_closingLayer = nullptr;
    engine2d::Node* m_resultLayer = nullptr;
    engine2d::Node* m_resultBackdrop = nullptr;
    TouchSprite* m_shareButton = nullptr;
    TiledSprite* m_banner = nullptr;
    TiledSprite* m_sign = nullptr;
    TouchSprite* m_menuButton = nullptr;
    TouchSprite* m_retryButton = nullptr;
};

}  // namespace gridora
