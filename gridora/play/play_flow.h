#pragma once

#include <cstdint>

#include "gridora/play/game_data.h"

// The rules of a game's flow that both play scenes follow and that need no scene: what the state
// checker does for each state, the turn step, the clocks' expiry, who opens the next game and
// the result values. The scenes act on the answers (effects, timers, the computer's thread).
namespace gridora::play_flow {

// Result values the result screen shows, by the mode they belong to.
inline constexpr int32_t kResultFirstWon = 0;    // two players: the first player won
inline constexpr int32_t kResultVersusDraw = 1;  // two players: a draw
inline constexpr int32_t kResultSecondWon = 2;   // two players: the second player won
inline constexpr int32_t kResultSingleWon = 3;   // against the computer: won
inline constexpr int32_t kResultOnlineWon = 4;   // online: won
inline constexpr int32_t kResultDraw = 5;        // against the computer or online: a draw
inline constexpr int32_t kResultLost = 6;        // against the computer or online: lost

// Seconds from the start effect to play, and of the closing animation of a drawn game.
inline constexpr float kStartEffectSeconds = 1.8F;
inline constexpr float kClosingDrawSeconds = 0.1F;

// What the state checker does when it finds a changed state.
enum class StateStep {
    None,
    AwaitHandshake,  // 0 online: hide the effects and wait for the start handshake
    ToStartDue,      // 0, 2: hide the effects, on to 3
    StartEffect,     // 3: on to 4, the start effect, play after kStartEffectSeconds
    Closing,         // 11, 12: the closing animation, then the result
    ResultVersus,    // 13: on to 15, the two-player (or online) result
    ResultSingle,    // 14: on to 15, the single-player result
};
StateStep stateStep(int32_t state);
// The same for a game record: online, state 0 of the match's first game waits for the two
// devices' start handshake.
StateStep stateStep(const GameData& game);

// What the phase timer does when its delay has run.
enum class PhaseStep {
    None,
    BeginPlay,  // 4: on to 6, the game starts
    ToResult,   // 11, 12: on to resultState
};
PhaseStep phaseStep(int32_t state);
// The result state that follows a closing state: 13 after 11, 14 after 12.
int32_t resultState(int32_t closingState);
// The closing state of a finished game: 12 against the computer, 11 otherwise.
int32_t closingState(PlayMode mode);
float closingDelay(bool draw, float closingSeconds);

// The turn step after a stone or a time-out.
enum class TurnStep {
    PassTurn,  // the game goes on with the other side
    EndGame,   // the board is over and the game still running: it ends now
    None,      // the board is over but the game had already ended
};
// boardOver: a line was completed or every cell is taken.
TurnStep turnStep(const GameData& game, bool boardOver);
// The computer is to move: single play and the turn is the opponent's.
bool computerToMove(const GameData& game);

// The clocks that ran out in one frame.
struct ClockExpiry {
    bool mine = false;
    bool opponents = false;
};
// Runs the side to move's clock by dt while the game is in play (state 6).
ClockExpiry runClocks(GameData& game, float dt);
// Whether an expiry passes the move now: only on the local side's turn. The computer's clock
// only shows (its move has a deadline of its own), and online only the local clock counts; two
// players on one device share the turns, so either clock does.
bool timeOverPassesMove(const GameData& game, ClockExpiry expired);

// The pause button works except while a game closes and on the shown result.
bool canPause(int32_t state);
// The application's going to the background pauses the game, except on a single-player result.
bool pausesInBackground(const GameData& game);

// Stone codes.
int32_t otherStone(int32_t stone);
// The first-move choice: set, the local (or first) player holds stone 1.
int32_t stoneByFirstMove(bool firstMove);
// The local (or first) player's stone in the next game of two players: once a game has ended,
// the side that made its last move plays second; before, the first-move choice decides.
int32_t versusStoneForNextGame(const GameData& game, bool firstMove);
// The player's stone in the next game of a noughts-and-crosses run: the computer opens after a
// draw, the player after anything else.
int32_t runStoneForNextGame(bool drawn);

// The single-player level as the game plays it: 0 to 8, any other value is level 1.
int32_t levelInPlay(int32_t level);
// The points of a single-player five-in-a-row win at a level, doubled for the player who moved
// second.
int32_t singleWinPoints(int32_t level, int32_t myStone);
// total + gain, held inside the 32-bit range.
int32_t addSaturated(int32_t total, int32_t gain);

// How a single-player game ended.
enum class SingleOutcome { Won, Drawn, Lost };
SingleOutcome singleOutcome(const GameData& game);
int32_t singleResult(SingleOutcome outcome);
// Two players: draw, or which player made the last move.
int32_t versusResult(const GameData& game);

}  // namespace gridora::play_flow
