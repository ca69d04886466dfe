#include "gridora/engines/omok_ai.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "tests/gridora/engines/board_diagram.h"
#include "tests/gridora/engines/test_scale.h"

namespace gridora {
namespace {

using diagram::Stone;

constexpr int kLevels = 9;

class OmokAiTest : public testing::Test {
protected:
    void setUp(const std::vector<Stone>& stones, long seed = 1) {
        O_init_ready(board);
        O_srand48(seed, board);
        for (const Stone& s : stones) {
            O_put_stone(s.row, s.col, s.code, board);
        }
    }
    // The computer's answer at a level, as (row, column).
    std::pair<int, int> answer(int level, int code) {
        const OmokAiArgs args = O_level_args(level);
        EXPECT_EQ(O_play_ai(args.tier, args.style, code, board), 1) << diagram::draw(board);
        EXPECT_EQ(O_get_point(O_get_lastY(board), O_get_lastX(board), board), code);
        return {O_get_lastY(board), O_get_lastX(board)};
    }
    OmokBoard board{};
};

TEST(OmokLevels, MapToTierAndStyle) {
    const int expected[kLevels][2] = {{0, 1}, {0, 2}, {0, 0}, {1, 1}, {1, 2},
                                      {1, 0}, {2, 1}, {2, 2}, {2, 0}};
    for (int level = 0; level < kLevels; ++level) {
        EXPECT_EQ(O_level_args(level).tier, expected[level][0]) << level;
        EXPECT_EQ(O_level_args(level).style, expected[level][1]) << level;
    }
    for (const int other : {-1, 9, 100}) {
        EXPECT_EQ(O_level_args(other).tier, 0);
        EXPECT_EQ(O_level_args(other).style, 2);
    }
}

TEST_F(OmokAiTest, EmptyBoardGetsTheCentre) {
    for (int level = 0; level < kLevels; ++level) {
        setUp({});
        EXPECT_EQ(answer(level, 1), std::pair(7, 7)) << level;
    }
}

TEST_F(OmokAiTest, FoursAreCompletedThenBlockedAtEveryLevel) {
    // Own four (7, 3..6) with (7, 7) free; the foe's four (2, 3..6) with (2, 7) free.
    const std::vector<Stone> own = {{7, 3, 2}, {7, 4, 2}, {7, 5, 2}, {7, 6, 2}};
    const std::vector<Stone> foe = {{2, 3, 1}, {2, 4, 1}, {2, 5, 1}, {2, 6, 1}};
    std::vector<Stone> both = own;
    both.insert(both.end(), foe.begin(), foe.end());
    std::vector<Stone> foeOnly = foe;
    foeOnly.push_back({10, 10, 2});
    for (int level = 0; level < kLevels; ++level) {
        SCOPED_TRACE(level);
        for (long seed = 0; seed < 5; ++seed) {
            setUp(both, seed);
            EXPECT_EQ(answer(level, 2), std::pair(7, 7));
            EXPECT_TRUE(O_is_end(board));
            setUp(foeOnly, seed);
            EXPECT_EQ(answer(level, 2), std::pair(2, 7));
            EXPECT_FALSE(O_is_end(board));
        }
    }
}

TEST_F(OmokAiTest, OpenThreeOfTheFoeIsStoppedAtAnEnd) {
    for (int level = 0; level < kLevels; ++level) {
        SCOPED_TRACE(level);
        std::set<std::pair<int, int>> seen;
        for (long seed = 0; seed < 40; ++seed) {
            setUp({{7, 6, 2}, {7, 7, 2}, {7, 8, 2}}, seed);
            seen.insert(answer(level, 1));
        }
        EXPECT_EQ(seen, (std::set<std::pair<int, int>>{{7, 5}, {7, 9}}));
    }
}

TEST_F(OmokAiTest, WeakestDefenderPlaysNextToALoneFoeStone) {
    // Only parities and remainders mod 4 of the draws matter here, and those depend on the low
    // three bits of an srand48 seed alone.
    std::set<std::pair<int, int>> seen;
    for (long seed = 0; seed < 8; ++seed) {
        setUp({{5, 9, 1}}, seed);
        const auto [r, c] = answer(0, 2);
        ASSERT_LE(std::abs(r - 5), 1);
        ASSERT_LE(std::abs(c - 9), 1);
        seen.insert({r, c});
    }
    EXPECT_GE(seen.size(), 4u);

    // In a corner no window is centred on the stone: the fallback takes the centre.
    setUp({{0, 0, 1}});
    EXPECT_EQ(answer(0, 2), std::pair(7, 7));
}

// The builder's pick in a window centred on (7, 7): directions 4, 3, 2, 1, and in the first one
// with the code the first empty cell of centre, -1, +1, -2, +2.
TEST_F(OmokAiTest, BuilderCellByDirectionAndStep) {
    struct Case {
        const char* name;
        std::vector<Stone> stones;
        int value;
        int row, col;  // -1, -1: none
    };
    const Case cases[] = {
        {"vertical before horizontal", {{7, 7, 1}, {7, 8, 1}, {8, 7, 1}}, 2, 6, 7},
        {"anti-diagonal before vertical", {{7, 7, 1}, {8, 7, 1}, {6, 8, 1}}, 2, 8, 6},
        {"diagonal before anti-diagonal", {{7, 7, 1}, {6, 8, 1}, {8, 8, 1}}, 2, 6, 6},
        {"empty centre first", {{7, 6, 2}, {7, 8, 2}}, 7, 7, 7},
        {"step +1 after -1", {{7, 7, 1}, {6, 7, 1}}, 2, 8, 7},
        {"step -2", {{7, 7, 1}, {6, 7, 1}, {8, 7, 1}}, 3, 5, 7},
        {"step +2", {{7, 7, 1}, {6, 7, 1}, {8, 7, 1}, {5, 7, 1}}, 4, 9, 7},
        {"no window of the code", {{7, 7, 1}}, 2, -1, -1},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        setUp(tc.stones);
        OmokCell cell{0, 0};
        put_stone_ct(7, 7, tc.value, cell, board);
        EXPECT_EQ(cell.row, tc.row);
        EXPECT_EQ(cell.col, tc.col);
    }
}

// A lone stone: the first draw picks the entry order, the second (mod 4) the first direction of the
// rotation, and the third the side along the first direction whose window holds the stone alone,
// as in this table of (row, column) steps by direction and parity. Only the low bits of the draws
// matter, and those repeat with the seed's low three bits.
TEST_F(OmokAiTest, LoneStoneNeighbourFollowsTheDraws) {
    const int neighbour[5][2][2] = {
        {}, {{0, -1}, {0, 1}}, {{-1, 0}, {1, 0}}, {{1, -1}, {-1, 1}}, {{-1, -1}, {1, 1}}};
    struct Case {
        const char* name;
        std::vector<Stone> stones;
        bool open[5];  // by direction: the window of the stone at (5, 9) has it alone
    };
    const Case cases[] = {
        {"open all round", {{5, 9, 1}}, {false, true, true, true, true}},
        // Foe stones at steps +1 of directions 1 and 4 leave directions 2 and 3.
        {"two directions closed",
         {{5, 9, 1}, {5, 10, 2}, {6, 10, 2}},
         {false, false, true, true, false}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        for (long seed = 0; seed < 16; ++seed) {
            SCOPED_TRACE(seed);
            OmokBoard reference{};
            O_srand48(seed, reference);
            O_lrand48(reference);
            int direction = static_cast<int>(O_lrand48(reference) % 4) + 1;
            while (!tc.open[direction]) {
                direction = direction % 4 + 1;
            }
            const int odd = static_cast<int>(O_lrand48(reference) & 1);
            setUp(tc.stones, seed);
            O_build_lists(board);
            OmokCell cell{-1, -1};
            ASSERT_TRUE(put_stone2(board.m_b1, 1, cell, board));
            EXPECT_EQ(cell.row, 5 + neighbour[direction][odd][0]);
            EXPECT_EQ(cell.col, 9 + neighbour[direction][odd][1]);
            EXPECT_EQ(O_lrand48(board), O_lrand48(reference));
        }
    }
}

// Draws of a whole move: a rule skipped for an empty list draws nothing, the style-2 draw comes
// only after a first phase that found nothing, and the builders draw on entry even without a cell.
TEST_F(OmokAiTest, DrawsOfAWholeMove) {
    struct Case {
        const char* name;
        std::vector<Stone> stones;
        int code;
        int row, col;  // the move
        int draws[3];  // by style 0, 1, 2
    };
    const Case cases[] = {
        {"empty board", {}, 1, 7, 7, {0, 0, 1}},
        // Only the foe's one-stone windows exist, none centred on a stone: put_stone2 finds
        // nothing.
        {"foe stone in a corner", {{0, 0, 1}}, 2, 7, 7, {2, 2, 3}},
        {"own five", {{7, 3, 2}, {7, 4, 2}, {7, 5, 2}, {7, 6, 2}, {2, 2, 1}}, 2, 7, 7, {0, 0, 0}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        for (int level = 0; level < kLevels; ++level) {
            SCOPED_TRACE(level);
            const OmokAiArgs args = O_level_args(level);
            OmokBoard reference{};
            O_srand48(5, reference);
            long stream[4];
            for (long& value : stream) {
                value = O_lrand48(reference);
            }
            setUp(tc.stones, 5);
            EXPECT_EQ(answer(level, tc.code), std::pair(tc.row, tc.col));
            EXPECT_EQ(O_lrand48(board), stream[tc.draws[args.style]]);
        }
    }
}

TEST_F(OmokAiTest, FallbackFillsTheCentreAreaFirst) {
    std::vector<Stone> stones = {{7, 7, 1}};
    setUp(stones);
    EXPECT_EQ(O_put_stoneany(2, board), 1);
    EXPECT_EQ(O_get_point(3, 3, board), 2);

    // Rows and columns 3 to 11 full: the first empty cell of the board.
    O_init_ready(board);
    for (int r = 3; r <= 11; ++r) {
        for (int c = 3; c <= 11; ++c) {
            board.m_xy[r][c][0] = 1 + (c / 2 + r) % 2;
        }
    }
    EXPECT_EQ(O_put_stoneany(1, board), 1);
    EXPECT_EQ(O_get_point(0, 0, board), 1);
}

TEST_F(OmokAiTest, FullBoardEndsTheGame) {
    // A pattern without five in any line.
    setUp({});
    for (int r = 0; r < kOmokSize; ++r) {
        for (int c = 0; c < kOmokSize; ++c) {
            O_put_stone(r, c, 1 + (c / 2 + r) % 2, board);
        }
    }
    ASSERT_FALSE(O_is_end(board));
    for (int level = 0; level < kLevels; ++level) {
        const OmokAiArgs args = O_level_args(level);
        EXPECT_EQ(O_play_ai(args.tier, args.style, 1, board), 0);
        EXPECT_TRUE(O_is_end(board));
    }
    EXPECT_EQ(O_put_stoneany(2, board), 0);
}

TEST_F(OmokAiTest, UnknownCodeChangesNothing) {
    setUp({{7, 7, 1}});
    EXPECT_EQ(O_play_ai(2, 0, 3, board), 0);
    EXPECT_EQ(O_play_ai(2, 0, 0, board), 0);
    EXPECT_EQ(O_get_lastY(board), 7);
    EXPECT_FALSE(O_is_end(board));
}

TEST_F(OmokAiTest, StrongestTierPlaysTheFourThreeBeforeBlocking) {
    // Own solid three on row 7 with a vertical two under its low end; the foe has an open three.
    // Rows 2 to 7, columns 4 to 9.
    const std::vector<Stone> stones = diagram::stones(2, 4, R"(
        . . X X X .
        . X . . . .
        . X . . . .
        . . . . . .
        . . . . . .
        . . O O O .
    )");
    for (long seed = 0; seed < 10; ++seed) {
        setUp(stones, seed);
        EXPECT_EQ(answer(8, 1), std::pair(7, 5));
    }
}

// Own two on row 7 (cells 6 and 8); foe twos on row 2 and column 7 crossing at (2, 7). Attack first
// makes the own solid three at (7, 7); defence first takes the foe's crossing cell first; style 2
// decides by the move's first draw, since nothing before it draws.
TEST_F(OmokAiTest, StrongestTierStyleOrdersOwnThreeAndFoeCrossing) {
    // Rows 1 to 7, columns 5 to 9.
    const std::vector<Stone> stones = diagram::stones(1, 5, R"(
        . X . X .
        . . . . .
        . . . . .
        . . . . .
        . . O . .
        . O . O .
        . . O . .
    )");
    for (long seed = 0; seed < 8; ++seed) {
        SCOPED_TRACE(seed);
        OmokBoard reference{};
        O_srand48(seed, reference);
        const bool drawnDefence = (O_lrand48(reference) & 1) != 0;
        for (const auto& [level, defence] : {std::pair{6, true}, {7, drawnDefence}, {8, false}}) {
            SCOPED_TRACE(level);
            setUp(stones, seed);
            EXPECT_EQ(answer(level, 1), defence ? std::pair(2, 7) : std::pair(7, 7));
        }
    }
}

TEST_F(OmokAiTest, MiddleTierBuildsItsLargestShapeOrTheFoes) {
    // Own two on row 7 (cells 6, 7), foe two on row 2 (cells 6, 7), nothing else: defence first
    // (level 3) plays into the foe's window, attack first (level 5) into its own.
    const std::vector<Stone> stones = {{7, 6, 1}, {7, 7, 1}, {2, 6, 2}, {2, 7, 2}};
    for (long seed = 0; seed < 10; ++seed) {
        setUp(stones, seed);
        EXPECT_LE(std::abs(answer(3, 1).first - 2), 2);
        setUp(stones, seed);
        EXPECT_LE(std::abs(answer(5, 1).first - 7), 2);
    }
}

struct GameOutcome {
    int winner;  // 0 for a full board
    int moves;
};

// One computer game; every move is checked to land on an empty cell, and the finished game to end
// with a straight five of the winner's code or a full board.
// The computer's own draws vary little from seed to seed (see above), so games start from a
// seeded random opening of two stones a side near the centre.
GameOutcome playChecked(OmokBoard& board, int firstLevel, int secondLevel, long seed,
                        bool recountWindows) {
    O_init_ready(board);
    O_srand48(seed, board);
    std::mt19937 opening(static_cast<uint32_t>(seed));
    int stones = 0;
    while (stones < 4) {
        const int r = 4 + static_cast<int>(opening() % 7);
        const int c = 4 + static_cast<int>(opening() % 7);
        if (board.m_xy[r][c][0] == 0) {
            O_put_stone(r, c, 1 + stones % 2, board);
            ++stones;
        }
    }
    for (int code = 1;; code = 3 - code) {
        const OmokAiArgs args = O_level_args(code == 1 ? firstLevel : secondLevel);
        int8_t before[kOmokSize][kOmokSize];
        for (int r = 0; r < kOmokSize; ++r) {
            for (int c = 0; c < kOmokSize; ++c) {
                before[r][c] = static_cast<int8_t>(board.m_xy[r][c][0]);
            }
        }
        if (O_play_ai(args.tier, args.style, code, board) == 0) {
            EXPECT_EQ(stones, kOmokSize * kOmokSize);
            EXPECT_TRUE(O_is_end(board));
            return {0, stones};
        }
        const int r = O_get_lastY(board);
        const int c = O_get_lastX(board);
        EXPECT_EQ(before[r][c], 0) << "move onto an occupied cell " << r << "," << c << "\n"
                                   << diagram::draw(board);
        EXPECT_EQ(board.m_xy[r][c][0], code);
        ++stones;
        if (recountWindows) {
            for (int rr = 0; rr < kOmokSize; ++rr) {
                for (int cc = 0; cc < kOmokSize; ++cc) {
                    for (int d = 1; d <= 4; ++d) {
                        EXPECT_EQ(board.m_xy[rr][cc][d], O_window_code(rr, cc, d, board));
                    }
                }
            }
        }
        if (O_is_end(board)) {
            int8_t rows[5];
            int8_t cols[5];
            O_get_winXY(rows, cols, board);
            bool holdsLastStone = false;
            for (int i = 0; i < 5; ++i) {
                holdsLastStone = holdsLastStone || (rows[i] == r && cols[i] == c);
            }
            EXPECT_TRUE(holdsLastStone) << "win line without the winning stone " << r << "," << c;
            const int dr = rows[1] - rows[0];
            const int dc = cols[1] - cols[0];
            EXPECT_TRUE(std::abs(dr) <= 1 && std::abs(dc) <= 1 && (dr != 0 || dc != 0));
            for (int i = 0; i < 5; ++i) {
                EXPECT_EQ(rows[i], rows[0] + i * dr);
                EXPECT_EQ(cols[i], cols[0] + i * dc);
                EXPECT_EQ(O_get_point(rows[i], cols[i], board), code);
            }
            return {code, stones};
        }
    }
}

TEST(OmokSelfPlay, EveryLevelPair) {
    static OmokBoard board;
    const int gamesPerPair = test_scale::games(48);
    int games = 0;
    int fives = 0;
    for (int a = 0; a < kLevels; ++a) {
        for (int b = 0; b < kLevels; ++b) {
            for (int g = 0; g < gamesPerPair; ++g) {
                SCOPED_TRACE(testing::Message() << "levels " << a << "," << b << " game " << g);
                const long seed = 1000 * (a * kLevels + b) + g;
                const GameOutcome outcome = playChecked(board, a, b, seed, g == 0);
                ASSERT_FALSE(testing::Test::HasFailure());
                ++games;
                fives += outcome.winner != 0 ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(games, kLevels * kLevels * gamesPerPair);
    EXPECT_GT(fives, games / 2);
}

TEST(OmokSelfPlay, LevelNinePlaysLikeLevelOne) {
    static OmokBoard one;
    static OmokBoard nine;
    for (long seed = 0; seed < 20; ++seed) {
        const GameOutcome a = playChecked(one, 1, 4, seed, false);
        const GameOutcome b = playChecked(nine, 9, 4, seed, false);
        ASSERT_EQ(a.moves, b.moves);
        ASSERT_EQ(std::memcmp(one.m_xy, nine.m_xy, sizeof one.m_xy), 0);
    }
}

}  // namespace
}  // namespace gridora
