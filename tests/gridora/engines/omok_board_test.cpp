/*
 * Checks the omok board engine through its calls and through the cells it stores: index 0 of a
 * cell is the stone, and indexes 1 to 4 are codes for the five-cell window centred there, one per
 * direction. Stones go in through O_put_stone, and the wins, threes and double threes that follow
 * are compared with hand-written positions. The cases of one test share the fixture's board, so
 * the table loops call O_init_ready before setting up the next position. For random play the
 * reference is a recount that reads nothing but the stones.
 */
#include "gridora/engines/omok_board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "tests/gridora/engines/board_diagram.h"
#include "tests/gridora/engines/test_scale.h"

namespace gridora {
namespace {

using diagram::Stone;

class OmokBoardTest : public testing::Test {
protected:
    // GoogleTest makes a new fixture for each test, so a test starts from a reset board, with 11
    // already in the windows that overhang the edge.
    void SetUp() override { O_init_ready(board); }
    void put(const std::vector<Stone>& stones) {
        for (const Stone& s : stones) {
            O_put_stone(s.row, s.col, s.code, board);
        }
    }
    // A row of `count` stones of `code` from (row, col) along direction d.
    void line(int row, int col, int d, int count, int code) {
        for (int k = 0; k < count; ++k) {
            O_put_stone(row + k * omok_dr(d), col + k * omok_dc(d), code, board);
        }
    }
    OmokBoard board{};
};

// The code of a window counted from scratch, independent of the board's own arithmetic.
int recount(const OmokBoard& b, int row, int col, int d) {
    // Index 0 is a filler so that d matches the board's own numbering: 1 runs along the row, 2
    // down the column, 3 up and to the right, 4 down and to the right.
    static const int dr[5] = {0, 0, 1, -1, 1};
    static const int dc[5] = {0, 1, 0, 1, 1};
    int ones = 0;
    int twos = 0;
    for (int k = -2; k <= 2; ++k) {
        const int r = row + k * dr[d];
        const int c = col + k * dc[d];
        // A window that overhangs the edge can never hold a five, so it shares code 11 with mixed
        // windows. Leaving at the first outside cell also keeps the reads below in range.
        if (r < 0 || r > 14 || c < 0 || c > 14) {
            return 11;
        }
        ones += b.m_xy[r][c][0] == 1;
        twos += b.m_xy[r][c][0] == 2;
    }
    // Codes 0 to 5 count stones of code 1, and 6 to 10 count stones of code 2 shifted by 5. Three
    // 1s give 3, three 2s give 8, and one of each gives 11. A finished five therefore reads 5 or
    // 10.
    return ones && twos ? 11 : twos ? 5 + twos : ones;
}

TEST(OmokRandom, StreamEqualsLibcLrand48AndStaysPerBoard) {
    static OmokBoard a;
    static OmokBoard b;
    for (const long seed : {0L, 1L, 12345L, -7L, 0x7FFFFFFFL, 1767225600L}) {
        SCOPED_TRACE(seed);
        srand48(seed);
        // The libc generator has one state for the whole process, so its 1000 values are taken in
        // one go right after seeding and then replayed against both boards.
        std::vector<long> expected(1000);
        for (long& value : expected) {
            value = lrand48();
        }
        // Two boards drawing in turn each see the whole libc sequence.
        O_srand48(seed, a);
        O_srand48(seed, b);
        for (const long value : expected) {
            ASSERT_EQ(O_lrand48(a), value);
            ASSERT_EQ(O_lrand48(b), value);
        }
    }
}

TEST_F(OmokBoardTest, ResetMarksOffBoardWindowsAndClearsTheRest) {
    for (int r = 0; r < kOmokSize; ++r) {
        for (int c = 0; c < kOmokSize; ++c) {
            // A window reaches two cells either way, so centres 2 to 12 fit on a 15-cell line. The
            // row window depends on the column alone, the column window on the row alone, and the
            // diagonals on both.
            const bool edgeRow = r < 2 || r > 12;
            const bool edgeCol = c < 2 || c > 12;
            EXPECT_EQ(board.m_xy[r][c][0], 0);
            EXPECT_EQ(board.m_xy[r][c][1], edgeCol ? 11 : 0) << r << "," << c;
            EXPECT_EQ(board.m_xy[r][c][2], edgeRow ? 11 : 0) << r << "," << c;
            EXPECT_EQ(board.m_xy[r][c][3], edgeRow || edgeCol ? 11 : 0) << r << "," << c;
            EXPECT_EQ(board.m_xy[r][c][4], edgeRow || edgeCol ? 11 : 0) << r << "," << c;
        }
    }
    int8_t rows[5];
    int8_t cols[5];
    // With no win recorded, the winning cells and the last move read -1, which no real coordinate
    // can equal.
    O_get_winXY(rows, cols, board);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rows[i], -1);
        EXPECT_EQ(cols[i], -1);
    }
    EXPECT_FALSE(O_is_end(board));
    EXPECT_EQ(O_get_lastY(board), -1);
    EXPECT_EQ(O_get_lastX(board), -1);
}

TEST_F(OmokBoardTest, BadStonesChangeNothing) {
    O_put_stone(7, 7, 1, board);
    const OmokBoard before = board;
    // Covers a row below 0, a column and a row of 15, a taken cell, and the codes 0 and 3 on a
    // free cell.
    for (const Stone& s : {Stone{-1, 3, 1}, Stone{3, 15, 2}, Stone{15, 0, 1}, Stone{7, 7, 2},
                           Stone{8, 8, 0}, Stone{8, 8, 3}}) {
        O_put_stone(s.row, s.col, s.code, board);
    }
    // Comparing the whole array catches a rejected stone that left its cell alone but still
    // changed a neighbouring window code.
    EXPECT_EQ(std::memcmp(before.m_xy, board.m_xy, sizeof board.m_xy), 0);
    EXPECT_EQ(O_get_lastY(board), 7);
    EXPECT_EQ(O_get_lastX(board), 7);
    EXPECT_FALSE(O_is_end(board));
    // Off-board reads answer 0, the same as an empty cell, so a caller cannot tell the two apart
    // by this value.
    EXPECT_EQ(O_get_point(-1, 0, board), 0);
    EXPECT_EQ(O_get_point(0, 15, board), 0);
}

TEST_F(OmokBoardTest, FiveWinsAndRecordsTheLastWindowVisited) {
    struct Case {
        const char* name;
        std::vector<Stone> stones;  // the last one decides
        int8_t winRows[5];
        int8_t winCols[5];
    };
    // The winning cells come in window order, not in the order of play: "left column" is played
    // from row 4 up to row 0 yet recorded as rows 0 to 4.
    const Case cases[] = {
        {"top edge",
         {{0, 0, 1}, {0, 1, 1}, {0, 3, 1}, {0, 4, 1}, {0, 2, 1}},
         {0, 0, 0, 0, 0},
         {0, 1, 2, 3, 4}},
        {"top edge right",
         {{0, 10, 2}, {0, 11, 2}, {0, 12, 2}, {0, 13, 2}, {0, 14, 2}},
         {0, 0, 0, 0, 0},
         {10, 11, 12, 13, 14}},
        {"left column",
         {{4, 0, 2}, {3, 0, 2}, {2, 0, 2}, {1, 0, 2}, {0, 0, 2}},
         {0, 1, 2, 3, 4},
         {0, 0, 0, 0, 0}},
        {"left column top",
         {{10, 0, 1}, {11, 0, 1}, {12, 0, 1}, {13, 0, 1}, {14, 0, 1}},
         {10, 11, 12, 13, 14},
         {0, 0, 0, 0, 0}},
        // Index 0 is step -2 of the window: for the anti-diagonal the highest row.
        {"anti-diagonal",
         {{9, 3, 1}, {8, 4, 1}, {6, 6, 1}, {5, 7, 1}, {7, 5, 1}},
         {9, 8, 7, 6, 5},
         {3, 4, 5, 6, 7}},
        // Six in a row: the rightmost five is visited last.
        {"six",
         {{7, 3, 1}, {7, 4, 1}, {7, 5, 1}, {7, 6, 1}, {7, 8, 1}, {7, 7, 1}},
         {7, 7, 7, 7, 7},
         {4, 5, 6, 7, 8}},
        // Horizontal and diagonal fives at once: the diagonal is visited after the row.
        {"row and diagonal",
         {{7, 3, 2},
          {7, 4, 2},
          {7, 5, 2},
          {7, 6, 2},
          {3, 3, 2},
          {4, 4, 2},
          {5, 5, 2},
          {6, 6, 2},
          {7, 7, 2}},
         {3, 4, 5, 6, 7},
         {3, 4, 5, 6, 7}},
        // Vertical and anti-diagonal at once: the anti-diagonal comes later.
        {"column and anti-diagonal",
         {{3, 7, 1},
          {4, 7, 1},
          {5, 7, 1},
          {6, 7, 1},
          {9, 5, 1},
          {8, 6, 1},
          {6, 8, 1},
          {5, 9, 1},
          {7, 7, 1}},
         {9, 8, 7, 6, 5},
         {5, 6, 7, 8, 9}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        O_init_ready(board);
        for (const Stone& s : tc.stones) {
            // Checked before each stone, so a position that already won before its deciding stone
            // fails here instead of passing by luck.
            EXPECT_FALSE(O_is_end(board));
            O_put_stone(s.row, s.col, s.code, board);
        }
        EXPECT_TRUE(O_is_end(board));
        int8_t rows[5];
        int8_t cols[5];
        O_get_winXY(rows, cols, board);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(rows[i], tc.winRows[i]) << i;
            EXPECT_EQ(cols[i], tc.winCols[i]) << i;
        }
        EXPECT_EQ(O_get_lastY(board), tc.stones.back().row);
        EXPECT_EQ(O_get_lastX(board), tc.stones.back().col);
    }
}

// Six in a row with the last stone inside both fives: each direction's windows are visited so that
// the five farther along the direction's steps comes last and is recorded, index 0 at its step -2.
TEST_F(OmokBoardTest, SixInARowRecordsTheFiveFartherAlongEachDirection) {
    struct Case {
        int d;
        int row, col;  // the first of the six cells
    };
    // Direction 3 climbs, so its six cells start at row 11 and end at row 6; the recorded five is
    // then rows 10 to 6, columns 4 to 8.
    const Case cases[] = {{1, 7, 3}, {2, 3, 7}, {3, 11, 3}, {4, 3, 3}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.d);
        O_init_ready(board);
        // Step 2 is left to the end because it lies in both fives, steps 0 to 4 and 1 to 5. Until
        // it is placed neither is complete, so a single stone finishes both.
        for (const int k : {0, 1, 3, 4, 5, 2}) {
            O_put_stone(tc.row + k * omok_dr(tc.d), tc.col + k * omok_dc(tc.d), 2, board);
        }
        ASSERT_TRUE(O_is_end(board));
        int8_t rows[5];
        int8_t cols[5];
        O_get_winXY(rows, cols, board);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(rows[i], tc.row + (i + 1) * omok_dr(tc.d)) << i;
            EXPECT_EQ(cols[i], tc.col + (i + 1) * omok_dc(tc.d)) << i;
        }
    }
}

TEST_F(OmokBoardTest, FourWithAGapIsNoWin) {
    put(diagram::stones(7, 3, "X X O X X"));
    EXPECT_FALSE(O_is_end(board));
    // The window over columns 3 to 7 holds both codes, so it is dead and its four stones of code 1
    // are not counted as a four.
    EXPECT_EQ(board.m_xy[7][5][1], 11);
}

TEST_F(OmokBoardTest, ThreeTest) {
    struct Case {
        const char* name;
        std::vector<Stone> stones;
        int row, col, d, code;
        bool three;
    };
    // The queried cell is still empty: check_3 answers whether a stone of the given code there
    // would make a three that counts. Two stones in columns 5 and 6 pass for column 7, but a foe
    // stone in column 4 spoils them, as does the board edge for columns 0 and 1.
    const Case cases[] = {
        {"gap in the middle", {{7, 6, 1}, {7, 8, 1}}, 7, 7, 1, 1, true},
        {"two behind, open", {{7, 5, 1}, {7, 6, 1}}, 7, 7, 1, 1, true},
        {"two behind, blocked beyond", {{7, 4, 2}, {7, 5, 1}, {7, 6, 1}}, 7, 7, 1, 1, false},
        {"two ahead, open", {{7, 8, 2}, {7, 9, 2}}, 7, 7, 1, 2, true},
        {"broken three from behind (b)", {{7, 4, 1}, {7, 5, 1}}, 7, 7, 1, 1, true},
        {"broken three from ahead (c)", {{7, 9, 1}, {7, 10, 1}}, 7, 7, 1, 1, true},
        {"against the edge", {{7, 0, 1}, {7, 1, 1}}, 7, 2, 1, 1, false},
        {"one cell from the edge", {{7, 1, 1}, {7, 2, 1}}, 7, 3, 1, 1, true},
        {"lone stone", {{7, 6, 1}}, 7, 7, 1, 1, false},
        {"other code's stones", {{7, 6, 2}, {7, 8, 2}}, 7, 7, 1, 1, false},
        {"vertical", {{6, 7, 2}, {8, 7, 2}}, 7, 7, 2, 2, true},
        {"diagonal", {{6, 6, 1}, {8, 8, 1}}, 7, 7, 4, 1, true},
        {"anti-diagonal", {{8, 6, 1}, {6, 8, 1}}, 7, 7, 3, 1, true},
        {"wrong direction", {{6, 6, 1}, {8, 8, 1}}, 7, 7, 3, 1, false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        O_init_ready(board);
        put(tc.stones);
        EXPECT_EQ(check_3(tc.row, tc.col, tc.d, tc.code, board), tc.three);
    }
}

TEST_F(OmokBoardTest, DoubleThreeTest) {
    // The pairs lie in row 7 and in column 7 and meet at the empty cell (7, 7), so one stone there
    // makes two threes at once.
    const std::vector<Stone> twoPairs = {{7, 5, 1}, {7, 6, 1}, {5, 7, 1}, {6, 7, 1}};
    struct Case {
        const char* name;
        std::vector<Stone> extra;
        bool onePairOnly;
        int expected;
    };
    // Two threes are not enough for a 1: the answer is 0 when the same stone also stops the foe's
    // diagonal four, or when the added (7, 4) makes the row a four instead of a three.
    const Case cases[] = {
        {"two threes", {}, false, 1},
        {"one three", {}, true, 0},
        {"blocks the opponent's four", {{3, 3, 2}, {4, 4, 2}, {5, 5, 2}, {6, 6, 2}}, false, 0},
        {"turns an own three into a four", {{7, 4, 1}}, false, 0},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        O_init_ready(board);
        // The first two stones are the pair in row 7, so keeping just those leaves one three.
        put(tc.onePairOnly ? std::vector<Stone>(twoPairs.begin(), twoPairs.begin() + 2) : twoPairs);
        put(tc.extra);
        EXPECT_EQ(O_put_check_33(7, 7, 1, board), tc.expected);
    }
    // The same shape is no concern of the other code.
    O_init_ready(board);
    put(twoPairs);
    EXPECT_EQ(O_put_check_33(7, 7, 2, board), 0);
}

// After every stone of many random games, every stored window code equals a fresh count of its
// five cells, including the windows frozen at 11.
TEST_F(OmokBoardTest, WindowCodesMatchARecountAfterEveryStone) {
    // The constant seed makes a failing game come up again on the next run with the same standard
    // library.
    std::mt19937 random(20261222);
    const int games = test_scale::games(200);
    for (int game = 0; game < games; ++game) {
        O_init_ready(board);
        std::vector<int> cells(kOmokSize * kOmokSize);
        for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
            cells[i] = i;
        }
        // Shuffling all 225 cell numbers gives each cell one stone. Number 112, for example, is
        // row 7, column 7.
        std::shuffle(cells.begin(), cells.end(), random);
        // The loop goes on after a five and fills the board, so the codes must stay right in a
        // finished game too.
        for (size_t n = 0; n < cells.size(); ++n) {
            O_put_stone(cells[n] / kOmokSize, cells[n] % kOmokSize, 1 + n % 2, board);
            for (int r = 0; r < kOmokSize; ++r) {
                for (int c = 0; c < kOmokSize; ++c) {
                    for (int d = 1; d <= 4; ++d) {
                        // ASSERT stops at the first wrong code, so the drawn board shows the
                        // position just after the stone that caused it.
                        ASSERT_EQ(board.m_xy[r][c][d], recount(board, r, c, d))
                            << "game " << game << " stone " << n << " at " << r << "," << c
                            << " direction " << d << "\n"
                            << diagram::draw(board);
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace gridora
