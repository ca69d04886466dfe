#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gridora/app/player_data_info.h"

namespace gridora {

class GrdEngine;

// Stone codes: the side holding 1 moves first; noughts and crosses draws 1 as a cross.
inline constexpr int32_t kStoneFirst = 1;
inline constexpr int32_t kStoneSecond = 2;

// Game-state codes shared by both play scenes (1, 5, 8, 9 and 10 are not used).
enum GameState : int32_t {
    kStateNew = 0,             // set up; online: waiting for the start handshake
    kStateHandshakeDone = 2,   // online: start handshake completed
    kStateStartDue = 3,        // the start effect is due
    kStateStartEffect = 4,     // start effect running; play begins 1.8 s later
    kStatePlaying = 6,         // clocks run, the board takes moves
    kStatePaused = 7,          // the previous code is in savedState
    kStateClosingVersus = 11,  // game over, closing animation (two-player and online)
    kStateClosingSingle = 12,  // game over, closing animation (single player)
    kStateResultVersus = 13,   // result to be shown (two-player and online)
    kStateResultSingle = 14,   // result to be shown (single player)
    kStateResultShown = 15,    // waiting for retry or exit
};

// Who plays the other side. The record needs it for whose turn is "mine" and who starts.
enum class PlayMode { Single, TwoPlayer, Online };

// Move times in seconds.
inline constexpr float kOmokMoveTime = 50.0F;
inline constexpr float kTicTacToeTwoPlayerMoveTime = 15.0F;

// One player's copy of that identity for one play scene, with the per-move clock.
struct PlayerGameInfo : PlayerIdentity {
    PlayerGameInfo() { reset(); }

    void reset();
    void setUserInfo(const PlayerDataInfo* other);

    void initGameTime();
    void resetGameTime(float newLimit);
    // Advances this player's clock by dt when it is their move; false exactly when this call
    // used up their time (the clock then stops at 0).
    bool checkGameTime(int32_t turn, float dt);
    // Share of the move time left; 1.0 for the side not moving and with no limit.
    float getRemainTimePercent(int32_t turn) const;

    int32_t stone = kStoneFirst;
    bool clockRunning = false;
    float elapsed = 0.0F;
    float limit = 0.0F;
};

// One five-in-a-row game.
class GameData {
public:
    explicit GameData(PlayMode mode);
    virtual ~GameData() = default;
    GameData(const GameData&) = delete;
    GameData& operator=(const GameData&) = delete;

    PlayMode mode() const { return mode_; }

    // Sets state and flags the change for the scene's state checker.
    void setState(int32_t code);

    void initGamedata();
    bool isMyturn() const;
    // False only when the computer is to move first in a single-player game.
    bool gameStart();
    // Ends the game; returns whether the local side made the last move.
    bool gameEnd();
    // Passes the move to the other side and restarts both clocks.
    bool changeTurn();
    // The move time of the clocks, for each move and each new game.
    virtual float moveTime() const { return kOmokMoveTime; }

    std::unique_ptr<PlayerGameInfo> my = std::make_unique<PlayerGameInfo>();
    std::unique_ptr<PlayerGameInfo> opp = std::make_unique<PlayerGameInfo>();
    bool stateChanged = false;
    int32_t state = kStateNew;
    int32_t savedState = kStateNew;
    int32_t moveCount = 0;
    int32_t turn = 0;
    bool ended = false;
    bool won = false;
    bool draw = false;
    bool playing = false;
    bool stopped = false;
    bool giveUp = false;
    bool myRetry = false;
    bool oppRetry = false;
    bool noFullAd = false;
    int32_t level = 0;

private:
    PlayMode mode_;
};

// One noughts-and-crosses game: the move time follows the running points in single play.
class P3_GameData : public GameData {
public:
    explicit P3_GameData(PlayMode mode) : GameData(mode) {}

    // The single-player move time for the running points.
    static float getSingleGameTime(int32_t points);
    // Records a new single-player move time; returns old minus new when it changed, else 0.
    float checkChangeGameTimeData(float newLimit);
    float moveTime() const override;

    GrdEngine* engine = nullptr;  // the scene's board, not owned
    int32_t points = 0;
    float lastLimit = 0.0F;  // 0: none yet in this run
    bool limitChanged = false;
};

}  // namespace gridora
