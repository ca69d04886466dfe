#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine2d/base/RefPtr.h"
#include "gridora/play/p3_omok_ai_thread.h"
#include "gridora/service/zt_play_game_listener.h"
#include "gridora/ui/touch_sprite.h"
#include "gridora/ui/zt_layer.h"

namespace engine2d {
class Label;
class Scene;
class Sprite;
class Touch;
}  // namespace engine2d

namespace gridora {

class GrdEngine;
class P3_GameData;
struct PlayerGameInfo;
class P3_PauseLayer;
class TiledSprite;

// The noughts-and-crosses screen: an endless run against the computer (mode 0) whose move time
// shrinks as the points grow, or two players on one device (mode 1). Everything runs on the main
// thread from the scheduler: a state checker 60 times a second, the frame update for the clocks
// and one-shot timers for the phases of a game; the computer thinks on its own thread while the
// board is closed to touches.
class Play3Scene : public ZtLayer, public ZtPlayGameListener {
public:
    // Set by the caller before the scene is created: 0 single player, 1 two players.
    static int32_t m_gamemode;

    // A new engine scene holding a new Play3Scene, registered as the main layer.
    static engine2d::Scene* scene();
    // Until the title scene exists, the scene opened in its place (at launch and on leaving a
    // game): a new scene after what the title's noughts-and-crosses choices set, so that the
    // local (or first) player moves first.
    static engine2d::Scene* sceneInPlaceOfTitle();
    static Play3Scene* create();
    ~Play3Scene() override;
    Play3Scene(const Play3Scene&) = delete;
    Play3Scene& operator=(const Play3Scene&) = delete;

    // Game flow.
    void omok_init();
    void initGame();
    void resetGame();
    void stopGame();
    void checkGameStateChangeTimer(float dt);
    void checkGameSt();
    void changeGameSt(float dt);
    void player_turn();
    void msgTurn();
    void setTimeOver();
    void initGameTime();
    void resetGameTime(float limit);
    void startAiThread(int32_t code);
    void aiEndCheck(float dt);
    void aiTimerCheck(float dt);
    void aiEndCallback();
    void stopAiThread();
    void setPaues(bool pause);
    void OnClick_Quit_End();
    void OnClick_Quit_Cancel();

    // Touch handlers.
    bool onClick_BoardBack(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                           int tag, bool inside);
    bool OnClick_Pause(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                       int tag, bool inside);
    bool OnClick_playerresult_retry(TouchSprite* sender, engine2d::Touch* touch,
                                    tagCLICK_EVENT_ID event, int tag, bool inside);
    bool OnClick_playerresult_menu(TouchSprite* sender, engine2d::Touch* touch,
                                   tagCLICK_EVENT_ID event, int tag, bool inside);
    bool onClick_GoShare(TouchSprite* sender, engine2d::Touch* touch, tagCLICK_EVENT_ID event,
                         int tag, bool inside);

    // Display.
    void drawStone();
    void put_stone_ani(int row, int column, int32_t code);
    void put_stone_ani_end(engine2d::Node* sprite);
    void checkTimer();
    void timewarnMyCB(float dt);
    void timewarnOppCB(float dt);
    void hideEffectLayer(float dt = 0);
    void showEffectLayer(int kind, int value);
    void showFinalAni();
    void addSinglePointAni(int32_t points);
    void player_data_refresh();
    void onClick_GameReviewEnd();

    // What the pause overlay and tests read and set.
    P3_GameData* getGameData() const { return m_game.get(); }
    GrdEngine* getEngine() const { return m_engine.get(); }
    P3_OmokAiThread& getAiThread() { return m_aiThread; }
    int32_t getPoints() const { return m_points; }
    void setPoints(int32_t points) { m_points = points; }
    int32_t getRound() const { return m_round; }
    void setRound(int32_t round) { m_round = round; }
    // Starts a new single-player run: 0 points, round 1, the first game's move time.
    void resetRun();
    P3_PauseLayer* getPauseLayer() const { return m_pauseLayer.get(); }
    TouchSprite* getBoard() const { return m_board; }

    // Board geometry in the board's own points: cells of 155, the first centre at 86.
    static engine2d::Vec2 cellCentre(int row, int column);
    // The cell under a point of the board; false when it lies off the grid.
    static bool cellAt(const engine2d::Vec2& boardPoint, int& row, int& column);

    void update(float dt) override;
    void draw(engine2d::Renderer& renderer, const engine2d::AffineTransform& nodeToWorld) override;
    void onPause() override;
    void onResume() override;
    void onEnter() override;
    void onExitTransitionDidStart() override;
    void onInvited() override;

protected:
    Play3Scene();
    bool init() override;
    void onKeyReleased(engine2d::KeyCode key, engine2d::Event* event) override;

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

    bool isSingle() const { return m_gamemode == 0; }
    float moveTime() const;
    void setMarksByFirstMoveFlag();
    void setMarks(int32_t myStone);
    void placeStone(int row, int column);
    void showResultSingle();
    void showResultVersus();
    void endRun();
    void showReviewRequest();
    void showQuitPopup();
    void showTimeOverNotice();
    void showCaption(engine2d::Node* caption, float fromX, float toX, float y);
    void leaveScene(float fadeSeconds);
    void setBoardTouch(bool enabled);
    bool acceptsButton(bool inside) const;

    void buildElements();
    void buildPanels();
    void buildBoard();
    void buildSide(SideDisplay& side, float x, const std::string& country, bool isMe);
    void buildStartEffect();
    void buildResultLayer();
    void buildWarning();
    void refreshSide(SideDisplay& side, const PlayerGameInfo& player,
                     void (Play3Scene::*repeat)(float));
    void stopWarning(SideDisplay& side, void (Play3Scene::*repeat)(float));
    void refreshDigits(SideDisplay& side, const PlayerGameInfo& player);

    std::unique_ptr<GrdEngine> m_engine;
    std::unique_ptr<P3_GameData> m_game;
    P3_OmokAiThread m_aiThread;
    engine2d::RefPtr<P3_PauseLayer> m_pauseLayer;

    TouchSprite* m_board = nullptr;
    engine2d::Sprite* m_cursor = nullptr;
    std::array<engine2d::Sprite*, 9> m_crosses{};
    std::array<engine2d::Sprite*, 9> m_noughts{};
    std::array<bool, 9> m_shown{};
    bool m_pending = false;
    int m_pendingRow = 0;
    int m_pendingColumn = 0;
    int32_t m_points = 0;
    int32_t m_round = 1;

    SideDisplay m_my;
    SideDisplay m_opp;
    engine2d::Sprite* m_warning = nullptr;
    engine2d::Label* m_bestLabel = nullptr;
    engine2d::Label* m_pointsLabel = nullptr;

    engine2d::Node* m_startLayer = nullptr;
    engine2d::Sprite* m_roundImage = nullptr;
    engine2d::Label* m_roundNumber = nullptr;
    engine2d::Sprite* m_gameImage = nullptr;
    engine2d::Sprite* m_startImage = nullptr;
    engine2d::Node* m_closingLayer = nullptr;
    engine2d::Node* m_resultLayer = nullptr;
    engine2d::Node* m_resultBackdrop = nullptr;
    TouchSprite* m_shareButton = nullptr;
    TiledSprite* m_banner = nullptr;
    TiledSprite* m_sign = nullptr;
    engine2d::Node* m_finalPanel = nullptr;
    engine2d::Label* m_finalBestLabel = nullptr;
    engine2d::Label* m_finalPointsLabel = nullptr;
    engine2d::Node* m_newBadge = nullptr;
    TouchSprite* m_menuButton = nullptr;
    TouchSprite* m_retryButton = nullptr;
};

}  // namespace gridora
