#include "gridora/play/play_flow.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <tuple>
#include <vector>

namespace gridora {
namespace {

using namespace play_flow;

TEST(PlayFlowTest, StateCheckerStepsByState) {
    const std::vector<std::tuple<int32_t, StateStep, PhaseStep>> cases = {
        {kStateNew, StateStep::ToStartDue, PhaseStep::None},
        {kStateHandshakeDone, StateStep::ToStartDue, PhaseStep::None},
        {kStateStartDue, StateStep::StartEffect, PhaseStep::None},
        {kStateStartEffect, StateStep::None, PhaseStep::BeginPlay},
        {kStatePlaying, StateStep::None, PhaseStep::None},
        {kStatePaused, StateStep::None, PhaseStep::None},
        {kStateClosingVersus, StateStep::Closing, PhaseStep::ToResult},
        {kStateClosingSingle, StateStep::Closing, PhaseStep::ToResult},
        {kStateResultVersus, StateStep::ResultVersus, PhaseStep::None},
        {kStateResultSingle, StateStep::ResultSingle, PhaseStep::None},
        {kStateResultShown, StateStep::None, PhaseStep::None},
        // Codes the game never uses.
        {1, StateStep::None, PhaseStep::None},
        {5, StateStep::None, PhaseStep::None},
        {10, StateStep::None, PhaseStep::None},
        {-1, StateStep::None, PhaseStep::None},
    };
    for (const auto& [state, checker, phase] : cases) {
        EXPECT_EQ(stateStep(state), checker) << state;
        EXPECT_EQ(phaseStep(state), phase) << state;
    }
    EXPECT_EQ(resultState(kStateClosingVersus), kStateResultVersus);
    EXPECT_EQ(resultState(kStateClosingSingle), kStateResultSingle);
    EXPECT_EQ(closingState(PlayMode::Single), kStateClosingSingle);
    EXPECT_EQ(closingState(PlayMode::TwoPlayer), kStateClosingVersus);
    EXPECT_EQ(closingState(PlayMode::Online), kStateClosingVersus);
    EXPECT_EQ(closingDelay(true, 3.0F), 0.1F) << "a draw has no line to show";
    EXPECT_EQ(closingDelay(false, 3.0F), 3.0F);
}

TEST(PlayFlowTest, PauseOnlyOutsideTheEndOfAGame) {
    for (const int32_t state : {kStateNew, kStateStartDue, kStateStartEffect, kStatePlaying,
                                kStateResultVersus, kStateResultSingle}) {
        EXPECT_TRUE(canPause(state)) << state;
    }
    for (const int32_t state : {kStateClosingVersus, kStateClosingSingle, kStateResultShown}) {
        EXPECT_FALSE(canPause(state)) << state;
    }
    for (const auto& [mode, state, pauses] :
         {std::tuple(PlayMode::Single, kStateResultShown, false),
          std::tuple(PlayMode::Single, kStatePlaying, true),
          std::tuple(PlayMode::TwoPlayer, kStateResultShown, true),
          std::tuple(PlayMode::Online, kStateResultShown, true)}) {
        GameData game(mode);
        game.state = state;
        EXPECT_EQ(pausesInBackground(game), pauses) << static_cast<int>(mode) << " " << state;
    }
}

// A game record in play with the local player on stone 1 and `turn` to move.
std::unique_ptr<GameData> playing(PlayMode mode, int32_t turn) {
    auto game = std::make_unique<GameData>(mode);
    game->my->stone = kStoneFirst;
    game->opp->stone = kStoneSecond;
    game->turn = turn;
    game->state = kStatePlaying;
    game->gameStart();
    return game;
}

TEST(PlayFlowTest, TurnStepAndWhoMovesNext) {
    const auto record = playing(PlayMode::Single, kStoneFirst);
    GameData& game = *record;
    EXPECT_EQ(turnStep(game, false), TurnStep::PassTurn);
    EXPECT_EQ(turnStep(game, true), TurnStep::EndGame);
    game.gameEnd();
    EXPECT_EQ(turnStep(game, true), TurnStep::None) << "an ended game does not end twice";
    EXPECT_EQ(turnStep(game, false), TurnStep::PassTurn);

    for (const auto& [mode, turn, computer] : {std::tuple(PlayMode::Single, kStoneSecond, true),
                                               std::tuple(PlayMode::Single, kStoneFirst, false),
                                               std::tuple(PlayMode::TwoPlayer, kStoneSecond, false),
                                               std::tuple(PlayMode::Online, kStoneSecond, false)}) {
        EXPECT_EQ(computerToMove(*playing(mode, turn)), computer)
            << static_cast<int>(mode) << " " << turn;
    }
}

TEST(PlayFlowTest, WhoOpensTheNextGame) {
    EXPECT_EQ(otherStone(kStoneFirst), kStoneSecond);
    EXPECT_EQ(otherStone(kStoneSecond), kStoneFirst);
    EXPECT_EQ(otherStone(0), kStoneFirst);
    EXPECT_EQ(stoneByFirstMove(true), kStoneFirst);
    EXPECT_EQ(stoneByFirstMove(false), kStoneSecond);

    GameData game(PlayMode::TwoPlayer);
    EXPECT_EQ(versusStoneForNextGame(game, true), kStoneFirst) << "no game has ended yet";
    EXPECT_EQ(versusStoneForNextGame(game, false), kStoneSecond);
    game.ended = true;
    game.won = true;  // the first player made the last move: the second one opens
    EXPECT_EQ(versusStoneForNextGame(game, true), kStoneSecond);
    game.won = false;
    EXPECT_EQ(versusStoneForNextGame(game, false), kStoneFirst);

    EXPECT_EQ(runStoneForNextGame(false), kStoneFirst);
    EXPECT_EQ(runStoneForNextGame(true), kStoneSecond) << "the computer opens after a draw";
}

// Which expiry passes the move, by mode and whose turn it is.
TEST(PlayFlowTest, TimeOverRulesPerMode) {
    struct Case {
        PlayMode mode;
        int32_t turn;
        ClockExpiry expired;
        bool passes;
    };
    const Case cases[] = {
        {PlayMode::Single, kStoneFirst, {true, false}, true},
        // The computer's clock runs for the display only.
        {PlayMode::Single, kStoneSecond, {false, true}, false},
        {PlayMode::Single, kStoneFirst, {false, true}, false},
        {PlayMode::TwoPlayer, kStoneFirst, {true, false}, true},
        {PlayMode::TwoPlayer, kStoneSecond, {false, true}, true},
        {PlayMode::TwoPlayer, kStoneSecond, {false, false}, false},
        {PlayMode::Online, kStoneFirst, {true, false}, true},
        // The remote player's device passes its own move.
        {PlayMode::Online, kStoneSecond, {false, true}, false},
        {PlayMode::Online, kStoneFirst, {false, true}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timeOverPassesMove(*playing(c.mode, c.turn), c.expired), c.passes)
            << static_cast<int>(c.mode) << " turn " << c.turn << " mine " << c.expired.mine
            << " opponents " << c.expired.opponents;
    }
}

TEST(PlayFlowTest, ClocksRunOnlyInPlayAndOnlyForTheSideToMove) {
    const auto record = playing(PlayMode::TwoPlayer, kStoneSecond);
    GameData& game = *record;
    game.my->resetGameTime(15.0F);
    game.opp->resetGameTime(15.0F);
    ClockExpiry expired = runClocks(game, 14.0F);
    EXPECT_FALSE(expired.mine || expired.opponents);
    EXPECT_EQ(game.my->elapsed, 0.0F);
    EXPECT_EQ(game.opp->elapsed, 14.0F);
    game.state = kStatePaused;
    expired = runClocks(game, 5.0F);
    EXPECT_FALSE(expired.opponents) << "no time passes outside play";
    EXPECT_EQ(game.opp->elapsed, 14.0F);
    game.state = kStatePlaying;
    expired = runClocks(game, 1.0F);
    EXPECT_TRUE(expired.opponents);
    EXPECT_FALSE(expired.mine);
    EXPECT_EQ(game.opp->elapsed, 0.0F);
}

TEST(PlayFlowTest, ResultValues) {
    struct Case {
        bool draw;
        bool won;
        SingleOutcome outcome;
        int32_t single;
        int32_t versus;
    };
    const Case cases[] = {
        {false, true, SingleOutcome::Won, kResultSingleWon, kResultFirstWon},
        {false, false, SingleOutcome::Lost, kResultLost, kResultSecondWon},
        {true, false, SingleOutcome::Drawn, kResultDraw, kResultVersusDraw},
        // A draw stays a draw whoever placed the last stone.
        {true, true, SingleOutcome::Drawn, kResultDraw, kResultVersusDraw},
    };
    for (const Case& c : cases) {
        GameData game(PlayMode::Single);
        game.draw = c.draw;
        game.won = c.won;
        EXPECT_EQ(singleOutcome(game), c.outcome) << c.draw << c.won;
        EXPECT_EQ(singleResult(singleOutcome(game)), c.single) << c.draw << c.won;
        EXPECT_EQ(versusResult(game), c.versus) << c.draw << c.won;
    }
    EXPECT_EQ(kResultFirstWon, 0);
    EXPECT_EQ(kResultVersusDraw, 1);
    EXPECT_EQ(kResultSecondWon, 2);
    EXPECT_EQ(kResultSingleWon, 3);
    EXPECT_EQ(kResultOnlineWon, 4);
    EXPECT_EQ(kResultDraw, 5);
    EXPECT_EQ(kResultLost, 6);
}

TEST(PlayFlowTest, AnOnlineGameWaitsAtStateZeroForTheHandshake) {
    for (const PlayMode mode : {PlayMode::Single, PlayMode::TwoPlayer, PlayMode::Online}) {
        GameData game(mode);
        game.state = kStateNew;
        EXPECT_EQ(stateStep(game),
                  mode == PlayMode::Online ? StateStep::AwaitHandshake : StateStep::ToStartDue);
        game.state = kStateHandshakeDone;
        EXPECT_EQ(stateStep(game), StateStep::ToStartDue);
        game.state = kStateResultSingle;
        EXPECT_EQ(stateStep(game), StateStep::ResultSingle);
        // A retried game starts without a handshake.
        game.ended = true;
        game.state = kStateNew;
        EXPECT_EQ(stateStep(game), StateStep::ToStartDue);
    }
}

// Levels enter from the save file or a cloud copy: anything outside 0 to 8 is level 1.
TEST(PlayFlowTest, SingleWinPointsByLevelAndMark) {
    const int32_t table[] = {100, 200, 300, 500, 1000, 2000, 3000, 5000, 10000};
    for (int32_t level = 0; level < 9; ++level) {
        EXPECT_EQ(levelInPlay(level), level);
        EXPECT_EQ(singleWinPoints(level, kStoneFirst), table[level]) << level;
        EXPECT_EQ(singleWinPoints(level, kStoneSecond), 2 * table[level]) << level;
    }
    for (const int32_t level :
         {-1, 9, 10, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
        EXPECT_EQ(levelInPlay(level), 1) << level;
        EXPECT_EQ(singleWinPoints(level, kStoneFirst), 200) << level;
    }
}

TEST(PlayFlowTest, TotalsSaturateInsteadOfWrapping) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    EXPECT_EQ(addSaturated(1000, 20000), 21000);
    EXPECT_EQ(addSaturated(kMax - 5, 5), kMax);
    EXPECT_EQ(addSaturated(kMax - 5, 6), kMax);
    EXPECT_EQ(addSaturated(kMax, kMax), kMax);
    EXPECT_EQ(addSaturated(kMin, -1), kMin) << "a damaged negative total does not wrap either";
    EXPECT_EQ(addSaturated(-50, 100), 50);
}

}  // namespace
}  // namespace gridora
