/*
 * Answers questions about a game's flow from a state code or a game record and leaves it to the
 * caller to act on the answers. A finished game goes through closingState, then phaseStep and
 * resultState once the closing delay has run, then stateStep again for the result. Nothing is
 * remembered between calls, and only runClocks takes a record it may change. The remaining
 * functions work out stones, points and result values.
 */
#include "gridora/play/play_flow.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

namespace gridora::play_flow {

namespace {

constexpr std::array<int32_t, 9> kSingleWinPoints = {100,  200,  300,  500,  1000,
                                                     2000, 3000, 5000, 10000};

}  // namespace

StateStep stateStep(int32_t state) {
    switch (state) {
        case kStateNew:
        case kStateHandshakeDone:
            return StateStep::ToStartDue;
        case kStateStartDue:
            return StateStep::StartEffect;
        case kStateClosingVersus:
        case kStateClosingSingle:
            return StateStep::Closing;
        case kStateResultVersus:
            return StateStep::ResultVersus;
        case kStateResultSingle:
            return StateStep::ResultSingle;
        // Play itself and the shown result end up here, among others: the checker has nothing to
        // start for them.
        default:
            return StateStep::None;
    }
}

StateStep stateStep(const GameData& game) {
    // Only the match's first game waits: a retry is agreed by both devices already.
    if (game.mode() == PlayMode::Online && game.state == kStateNew && !game.ended) {
        return StateStep::AwaitHandshake;
    }
    return stateStep(game.state);
}

PhaseStep phaseStep(int32_t state) {
    switch (state) {
        case kStateStartEffect:
            return PhaseStep::BeginPlay;
        case kStateClosingVersus:
        case kStateClosingSingle:
            return PhaseStep::ToResult;
        default:
            return PhaseStep::None;
    }
}

int32_t resultState(int32_t closingState) {
    // Any code but kStateClosingSingle gives the versus result, so call this only for a state that
    // phaseStep answers with ToResult.
    return closingState == kStateClosingSingle ? kStateResultSingle : kStateResultVersus;
}

int32_t closingState(PlayMode mode) {
    return mode == PlayMode::Single ? kStateClosingSingle : kStateClosingVersus;
}

float closingDelay(bool draw, float closingSeconds) {
    return draw ? kClosingDrawSeconds : closingSeconds;
}

TurnStep turnStep(const GameData& game, bool boardOver) {
    if (!boardOver) {
        return TurnStep::PassTurn;
    }
    return game.playing && !game.stopped ? TurnStep::EndGame : TurnStep::None;
}

bool computerToMove(const GameData& game) {
    return game.mode() == PlayMode::Single && game.turn == game.opp->stone;
}

ClockExpiry runClocks(GameData& game, float dt) {
    ClockExpiry expired;
    if (game.state == kStatePlaying) {
        // checkGameTime returns false when the time has run out, hence the negation. Both sides
        // get the same turn and dt; outside kStatePlaying neither is called and both flags stay
        // false.
        expired.mine = !game.my->checkGameTime(game.turn, dt);
        expired.opponents = !game.opp->checkGameTime(game.turn, dt);
    }
    return expired;
}

bool timeOverPassesMove(const GameData& game, ClockExpiry expired) {
    return game.isMyturn() &&
           (expired.mine || (game.mode() == PlayMode::TwoPlayer && expired.opponents));
}

bool canPause(int32_t state) {
    return state != kStateClosingVersus && state != kStateClosingSingle &&
           state != kStateResultShown;
}

bool pausesInBackground(const GameData& game) {
    return !(game.mode() == PlayMode::Single && game.state == kStateResultShown);
}

int32_t otherStone(int32_t stone) {
    // Anything but kStoneFirst gives kStoneFirst, even the 0 of an empty cell.
    return stone == kStoneFirst ? kStoneSecond : kStoneFirst;
}

int32_t stoneByFirstMove(bool firstMove) {
    return firstMove ? kStoneFirst : kStoneSecond;
}

int32_t versusStoneForNextGame(const GameData& game, bool firstMove) {
    if (!game.ended) {
        return stoneByFirstMove(firstMove);
    }
    return game.won ? kStoneSecond : kStoneFirst;
}

int32_t runStoneForNextGame(bool drawn) {
    return drawn ? kStoneSecond : kStoneFirst;
}

int32_t levelInPlay(int32_t level) {
    // The bounds follow the points table, so the result can index it: 8 stays 8, while 9 and -1
    // become 1.
    return level >= 0 && level < static_cast<int32_t>(kSingleWinPoints.size()) ? level : 1;
}

int32_t singleWinPoints(int32_t level, int32_t myStone) {
    // Level 4 is worth 1000 points with stone 1 and 2000 with the other; level 12 counts as level
    // 1 and gives 200.
    const int32_t points = kSingleWinPoints[static_cast<std::size_t>(levelInPlay(level))];
    return myStone == kStoneFirst ? points : 2 * points;
}

int32_t addSaturated(int32_t total, int32_t gain) {
    using Limits = std::numeric_limits<int32_t>;
    // The sum is made in 64 bits, where it cannot overflow, and clamped before narrowing:
    // 2147483647 plus 1 stays 2147483647.
    return static_cast<int32_t>(
        std::clamp<int64_t>(static_cast<int64_t>(total) + gain, Limits::min(), Limits::max()));
}

SingleOutcome singleOutcome(const GameData& game) {
    // The draw is tested first, so won is not read for a drawn game.
    if (game.draw) {
        return SingleOutcome::Drawn;
    }
    return game.won ? SingleOutcome::Won : SingleOutcome::Lost;
}

int32_t singleResult(SingleOutcome outcome) {
    switch (outcome) {
        case SingleOutcome::Won:
            return kResultSingleWon;
        case SingleOutcome::Drawn:
            return kResultDraw;
        case SingleOutcome::Lost:
            break;
    }
    return kResultLost;
}

int32_t versusResult(const GameData& game) {
    if (game.draw) {
        return kResultVersusDraw;
    }
    return game.won ? kResultFirstWon : kResultSecondWon;
}

}  // namespace gridora::play_flow
