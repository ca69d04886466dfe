#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "gridora/engines/omok_board.h"

namespace gridora::omokcli {

constexpr int kLevels = 9;
// Stones of the seeded opening, two a side, placed near the centre before the computers play.
constexpr int kOpeningStones = 4;

// Called for every stone of a game, opening included, with its position and code.
using MoveSink = std::function<void(int row, int column, int code)>;

// One game between two levels from a seeded opening; the first level holds stone 1. The computer's
// own draws give few distinct games (only low bits of lrand48 matter to it), so the opening is what
// varies from seed to seed. Returns the winning code, or 0 when the board filled up.
int playGame(OmokBoard& board, int firstLevel, int secondLevel, uint32_t seed,
             const MoveSink& sink = {});

struct MatchResult {
    int wins = 0;
    int losses = 0;
    int draws = 0;
};

// `games` games of level a against level b, seen from a. Games 2k and 2k + 1 share an opening and
// the seed + k stream, with a holding stone 1 in the first and b in the second.
MatchResult playMatch(int a, int b, int games, uint32_t seed);

// Win rate of the row level against the column level, draws counting half, in percent.
using WinRateTable = std::array<std::array<double, kLevels>, kLevels>;
WinRateTable winRateMatrix(int games, uint32_t seed);

struct Signature {
    uint64_t hash = 0;
    int games = 0;
    int moves = 0;
};

// One hash over the moves of a fixed set of seeded games: two games for every ordered pair of
// five-in-a-row levels and 200 noughts-and-crosses games. It changes whenever what the computer
// plays changes.
Signature behaviourSignature();

}  // namespace gridora::omokcli
