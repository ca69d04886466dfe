#include "gridora/engines/grd_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "gridora/util/ztutils.h"
#include "tests/gridora/engines/board_diagram.h"
#include "tests/gridora/engines/test_scale.h"

namespace gridora {
namespace {

// Whether a stone of `code` on the empty cell (row, column) would complete a line.
bool completesLine(const GrdEngine& e, int row, int column, int code) {
    const int steps[4][2] = {{0, 1}, {1, 0}, {1, 1}, {-1, 1}};
    for (const auto& s : steps) {
        int run = 1;
        for (const int sign : {-1, 1}) {
            for (int k = 1;
                 e.O_get_point(row + sign * k * s[0], column + sign * k * s[1]) == code &&
                 e.check_pos(row + sign * k * s[0], column + sign * k * s[1]);
                 ++k) {
                ++run;
            }
        }
        if (run >= e.lineLength()) {
            return true;
        }
    }
    return false;
}

std::vector<int> cellsCompleting(const GrdEngine& e, int code) {
    std::vector<int> cells;
    for (int r = 0; r < e.height(); ++r) {
        for (int c = 0; c < e.width(); ++c) {
            if (e.O_get_point(r, c) == 0 && completesLine(e, r, c, code)) {
                cells.push_back(e.get_index(r, c));
            }
        }
    }
    return cells;
}

void play(GrdEngine& e, const std::vector<diagram::Stone>& stones) {
    for (const diagram::Stone& s : stones) {
        e.O_put_stone(s.row, s.col, s.code);
    }
}

TEST(GrdEngine, NonPositiveArgumentsAreTakenAsOne) {
    GrdEngine e(0, -2, 5);
    EXPECT_EQ(e.width(), 1);
    EXPECT_EQ(e.height(), 1);
    EXPECT_EQ(e.lineLength(), 5);
    EXPECT_EQ(e.cellCount(), 1);
}

TEST(GrdEngine, OffBoardAndFullBoardStonesChangeNothing) {
    GrdEngine e(3, 3, 3);
    for (const auto& [r, c] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 3}}) {
        e.O_put_stone(r, c, 1);
        EXPECT_EQ(e.O_get_point(r, c), 0);
    }
    EXPECT_EQ(e.moveCount(), 0);
    EXPECT_EQ(e.O_get_lastY(), -1);

    GrdEngine one(1, 1, 3);
    one.O_put_stone(0, 0, 2);
    one.O_put_stone(0, 0, 1);
    EXPECT_EQ(one.O_get_point(0, 0), 2);
    EXPECT_EQ(one.moveCount(), 1);
}

TEST(GrdEngine, FullBoardWithoutLineIsADraw) {
    GrdEngine e(3, 3, 3);
    // The last stone put is the top right one.
    play(e, diagram::stones(R"(
        O X X
        X O O
        X O X
    )"));
    EXPECT_TRUE(e.O_is_end());
    EXPECT_EQ(e.winner(), 0);
    EXPECT_TRUE(e.O_get_winXY()->empty());

    EXPECT_EQ(e.O_play_ai(0, 0, 2), 0);
    EXPECT_EQ(e.moveCount(), 9);
    EXPECT_EQ(e.O_get_lastY(), 2);
    EXPECT_EQ(e.O_get_lastX(), 2);
}

TEST(GrdEngine, WinRecordsTheLineInWalkingOrder) {
    struct Case {
        const char* name;
        std::vector<std::array<int, 3>> stones;  // the last one completes the line
        std::vector<int> winCells;
    };
    const Case cases[] = {
        {"row", {{1, 0, 1}, {1, 2, 1}, {1, 1, 1}}, {3, 4, 5}},
        {"column", {{2, 2, 2}, {0, 2, 2}, {1, 2, 2}}, {2, 5, 8}},
        {"diagonal", {{0, 0, 1}, {2, 2, 1}, {1, 1, 1}}, {0, 4, 8}},
        // Anti-diagonal windows are walked from their lowest column, the row falling.
        {"anti-diagonal", {{0, 2, 2}, {2, 0, 2}, {1, 1, 2}}, {6, 4, 2}},
        // Row and anti-diagonal at once: the row is tried first.
        {"row before anti-diagonal",
         {{0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {2, 0, 1}, {0, 2, 1}},
         {0, 1, 2}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        GrdEngine e(3, 3, 3);
        for (const auto& s : tc.stones) {
            EXPECT_FALSE(e.O_is_end());
            e.O_put_stone(s[0], s[1], s[2]);
        }
        EXPECT_TRUE(e.O_is_end());
        EXPECT_EQ(e.winner(), tc.stones.back()[2]);
        EXPECT_EQ(*e.O_get_winXY(), tc.winCells);
    }
}

TEST(GrdEngine, LineThatFillsTheBoardIsAWin) {
    GrdEngine e(3, 1, 3);
    play(e, {{0, 0, 1}, {0, 2, 1}, {0, 1, 1}});
    EXPECT_TRUE(e.O_is_end());
    EXPECT_EQ(e.winner(), 1);
}

TEST(GrdEngine, TwoCompleteWindowsInOneDirectionRecordTheFirstFound) {
    // Windows start at the stone and move back: the one starting at column 2 comes first.
    GrdEngine e(5, 1, 3);
    play(e, {{0, 0, 1}, {0, 1, 1}, {0, 3, 1}, {0, 4, 1}, {0, 2, 1}});
    EXPECT_EQ(*e.O_get_winXY(), (std::vector<int>{2, 3, 4}));
}

TEST(GrdEngine, ScoresCountStonesByDistanceAndForks) {
    GrdEngine e(3, 3, 3);
    e.O_put_stone(1, 1, 1);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const bool centre = r == 1 && c == 1;
            EXPECT_EQ(e.score(1, r, c), centre ? 0 : 5) << r << "," << c;
            EXPECT_EQ(e.score(2, r, c), 0) << r << "," << c;
        }
    }

    // Two own stones beside a corner: two fork windows add 2 to the best window.
    GrdEngine fork(3, 3, 3);
    play(fork, diagram::stones(R"(
        . . .
        X . .
        . X .
    )"));
    EXPECT_EQ(fork.score(1, 0, 0), 7);
    EXPECT_EQ(fork.score(1, 1, 1), 5);

    // A stone two cells away counts 2 * 3 - 2.
    GrdEngine far(3, 3, 3);
    far.O_put_stone(0, 0, 1);
    EXPECT_EQ(far.score(1, 0, 2), 4);
    EXPECT_EQ(far.score(1, 0, 1), 5);
}

TEST(GrdEngine, LongLinesAddTheWindowEnds) {
    // Line length 4 on one row, own stone at column 2: the best window for column 1 is columns
    // 1 to 4 with 2 * 4 - 1 for the stone and +1 for each empty end.
    GrdEngine e(6, 1, 4);
    e.O_put_stone(0, 2, 1);
    EXPECT_EQ(e.score(1, 0, 1), 9);
    // A foe stone at column 4 clears the windows holding it and costs 1 as the end of window
    // 0..3 (7 - 1); the best is now the window -1..2, with one empty end (7 + 1).
    e.O_put_stone(0, 4, 2);
    EXPECT_EQ(e.score(1, 0, 1), 8);
}

TEST(GrdEngine, FirstStoneIsTheCentreOrACorner) {
    std::set<int> seen;
    for (uint32_t seed = 0; seed < 200; ++seed) {
        ztutils::srand(seed);
        GrdEngine e(3, 3, 3);
        ASSERT_EQ(e.O_play_ai(0, 0, 1), 1);
        seen.insert(e.get_index(e.O_get_lastY(), e.O_get_lastX()));
    }
    EXPECT_EQ(seen, (std::set<int>{0, 2, 4, 6, 8}));
}

TEST(GrdEngine, AnswerToTheCentreIsACorner) {
    std::set<int> seen;
    for (uint32_t seed = 0; seed < 200; ++seed) {
        ztutils::srand(seed);
        GrdEngine e(3, 3, 3);
        e.O_put_stone(1, 1, 1);
        ASSERT_EQ(e.O_play_ai(0, 0, 2), 1);
        seen.insert(e.get_index(e.O_get_lastY(), e.O_get_lastX()));
    }
    EXPECT_EQ(seen, (std::set<int>{0, 2, 6, 8}));
}

TEST(GrdEngine, AnswerToACornerIsTheCentre) {
    ztutils::srand(7);
    GrdEngine e(3, 3, 3);
    e.O_put_stone(0, 2, 1);
    e.O_play_ai(0, 0, 2);
    EXPECT_EQ(e.O_get_point(1, 1), 2);
}

// The first values of the game's generator after srand(seed).
std::vector<uint32_t> streamOf(uint32_t seed, int count) {
    ztutils::srand(seed);
    std::vector<uint32_t> values(count);
    for (uint32_t& value : values) {
        value = ztutils::rand();
    }
    ztutils::srand(seed);
    return values;
}

bool isOdd(uint32_t value) {
    return (value & 1u) != 0;
}

// The opening: an even first draw takes the centre; an odd one draws the column, then the row.
TEST(GrdEngine, OpeningFollowsTheDraws) {
    for (uint32_t seed = 0; seed < 16; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<uint32_t> v = streamOf(seed, 4);
        GrdEngine e(3, 3, 3);
        ASSERT_EQ(e.O_play_ai(0, 0, 1), 1);
        const bool centre = !isOdd(v[0]);
        EXPECT_EQ(e.O_get_lastX(), centre ? 1 : isOdd(v[1]) ? 2 : 0);
        EXPECT_EQ(e.O_get_lastY(), centre ? 1 : isOdd(v[2]) ? 2 : 0);
        EXPECT_EQ(ztutils::rand(), v[centre ? 1 : 3]);
    }
}

// Against a centre stone: triples of draws until the first is odd; then the column and row steps.
TEST(GrdEngine, AnswerToTheCentreFollowsTheDraws) {
    for (uint32_t seed = 0; seed < 16; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<uint32_t> v = streamOf(seed, 64);
        size_t used = 0;
        while (!isOdd(v[used])) {
            used += 3;
        }
        const int column = 1 + (isOdd(v[used + 1]) ? 1 : -1);
        const int row = 1 + (isOdd(v[used + 2]) ? 1 : -1);
        GrdEngine e(3, 3, 3);
        e.O_put_stone(1, 1, 1);
        ASSERT_EQ(e.O_play_ai(0, 0, 2), 1);
        EXPECT_EQ(e.O_get_lastY(), row);
        EXPECT_EQ(e.O_get_lastX(), column);
        EXPECT_EQ(ztutils::rand(), v[used + 3]);
    }
}

// From the third stone on the random move draws until the value mod 9 is an empty cell.
TEST(GrdEngine, RandomMoveDrawsUntilAnEmptyCell) {
    for (uint32_t seed = 0; seed < 16; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<uint32_t> v = streamOf(seed, 64);
        GrdEngine e(3, 3, 3);
        play(e, diagram::stones(R"(
            . . X
            . O .
            X . .
        )"));
        size_t used = 0;
        while (v[used] % 9 == 0 || v[used] % 9 == 4 || v[used] % 9 == 8) {
            ++used;
        }
        ASSERT_EQ(e.O_put_stoneany(2), 1);
        EXPECT_EQ(e.get_index(e.O_get_lastY(), e.O_get_lastX()), static_cast<int>(v[used] % 9));
        EXPECT_EQ(ztutils::rand(), v[used + 1]);
    }
}

// A cross at (0, 0) and a nought at (2, 2): each table's best is 5, held by three cells. The move
// takes four draws (discarded, bias, pick in list 1, pick in list 2); with equal bests a bias of 30
// or more mod 100 plays the own pick, a smaller one the foe's.
TEST(GrdEngine, EqualBestsPickByTheBiasDraw) {
    const int table1[9] = {0, 5, 4, 5, 5, 0, 4, 0, 0};
    const int table2[9] = {0, 0, 4, 0, 5, 5, 4, 5, 0};
    const int list1[3] = {1, 3, 4};
    const int list2[3] = {4, 5, 7};
    GrdEngine e(3, 3, 3);
    play(e, diagram::stones(R"(
        . . O
        . . .
        X . .
    )"));
    for (int i = 1; i < 8; ++i) {
        EXPECT_EQ(e.score(1, i / 3, i % 3), table1[i]) << i;
        EXPECT_EQ(e.score(2, i / 3, i % 3), table2[i]) << i;
    }
    for (const int code : {1, 2}) {
        for (uint32_t seed = 0; seed < 40; ++seed) {
            SCOPED_TRACE(testing::Message() << "code " << code << " seed " << seed);
            const std::vector<uint32_t> v = streamOf(seed, 5);
            const int pick1 = list1[v[2] % 3];
            const int pick2 = list2[v[3] % 3];
            const bool own = v[1] % 100 >= 30;
            ASSERT_TRUE(e.ai_check(code));
            EXPECT_EQ(e.get_index(e.chosenRow(), e.chosenColumn()),
                      (code == 1) == own ? pick1 : pick2);
            EXPECT_EQ(ztutils::rand(), v[4]);
        }
    }

    // Nothing scores on a fresh board: no move, but the same four draws.
    GrdEngine fresh(1, 1, 3);
    const std::vector<uint32_t> v = streamOf(3, 5);
    EXPECT_FALSE(fresh.ai_check(1));
    EXPECT_EQ(ztutils::rand(), v[4]);
}

// Computer against computer on several boards: every move lands on an empty cell, a winning cell
// is always taken and, failing one, the opponent's winning cell is blocked (3 x 3 only: on larger
// boards the scores are a heuristic), and every game ends with a line or a full board.
TEST(GrdEngine, SelfPlay) {
    struct Board {
        int width, height, line;
    };
    const Board boards[] = {{3, 3, 3}, {4, 4, 3}, {5, 5, 4}, {7, 6, 4}, {5, 1, 3}, {1, 4, 3}};
    const int games = test_scale::games(2000);
    for (const Board& b : boards) {
        SCOPED_TRACE(testing::Message() << b.width << "x" << b.height << " line " << b.line);
        GrdEngine e(b.width, b.height, b.line);
        const bool ticTacToe = b.width == 3 && b.height == 3;
        for (int game = 0; game < games; ++game) {
            ztutils::srand(static_cast<uint32_t>(game));
            e.O_init_ready();
            int code = 1 + game % 2;
            while (!e.O_is_end()) {
                const std::vector<int> wins = cellsCompleting(e, code);
                const std::vector<int> blocks = cellsCompleting(e, 3 - code);
                const int before = e.moveCount();
                ASSERT_EQ(e.O_play_ai(0, 0, code), 1) << diagram::draw(e);
                ASSERT_EQ(e.moveCount(), before + 1);
                const int cell = e.get_index(e.O_get_lastY(), e.O_get_lastX());
                ASSERT_EQ(e.O_get_point(e.O_get_lastY(), e.O_get_lastX()), code);
                if (ticTacToe && before >= 2) {
                    const std::vector<int>& must = wins.empty() ? blocks : wins;
                    if (!must.empty()) {
                        ASSERT_NE(std::find(must.begin(), must.end(), cell), must.end())
                            << diagram::draw(e);
                    }
                }
                code = 3 - code;
            }
            const std::vector<int32_t>& line = *e.O_get_winXY();
            if (e.winner() == 0) {
                ASSERT_EQ(e.moveCount(), e.cellCount());
                ASSERT_TRUE(line.empty());
                continue;
            }
            ASSERT_EQ(static_cast<int>(line.size()), b.line);
            const int last = e.get_index(e.O_get_lastY(), e.O_get_lastX());
            ASSERT_NE(std::find(line.begin(), line.end(), last), line.end());
            const int dr = line[1] / b.width - line[0] / b.width;
            const int dc = line[1] % b.width - line[0] % b.width;
            for (size_t k = 0; k < line.size(); ++k) {
                const int r = line[0] / b.width + static_cast<int>(k) * dr;
                const int c = line[0] % b.width + static_cast<int>(k) * dc;
                ASSERT_EQ(line[k], e.get_index(r, c));
                ASSERT_EQ(e.O_get_point(r, c), e.winner());
            }
        }
    }
}

}  // namespace
}  // namespace gridora
