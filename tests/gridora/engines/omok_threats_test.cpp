#include "gridora/engines/omok_threats.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "gridora/engines/omok_ai.h"
#include "tests/gridora/engines/board_diagram.h"

namespace gridora {
namespace {

using diagram::Stone;

class OmokThreatsTest : public testing::Test {
protected:
    // A fresh board holding the stones, with its lists built and a fixed random stream.
    void setUp(const std::vector<Stone>& stones, long seed = 1) {
        O_init_ready(board);
        O_srand48(seed, board);
        for (const Stone& s : stones) {
            O_put_stone(s.row, s.col, s.code, board);
        }
        O_build_lists(board);
    }
    std::vector<Stone> row7(std::initializer_list<int> cols, int code) {
        std::vector<Stone> stones;
        for (const int c : cols) {
            stones.push_back({7, c, code});
        }
        return stones;
    }
    OmokBoard board{};
    OmokCell out{-1, -1};
};

std::vector<std::pair<int, int>> entries(const OmokList& list) {
    std::vector<std::pair<int, int>> result;
    for (int i = 0; i <= list.last && list.rows[i] != -1; ++i) {
        result.emplace_back(list.rows[i], list.cols[i]);
    }
    return result;
}

#define EXPECT_CELL(cell, r, c)     \
    do {                            \
        EXPECT_EQ((cell).row, (r)); \
        EXPECT_EQ((cell).col, (c)); \
    } while (false)

TEST_F(OmokThreatsTest, ListsHoldTheFirstFiftyCentresInRowMajorOrder) {
    std::vector<Stone> stones;
    // Pairs far enough apart that no window holds more than two stones.
    for (int r = 0; r < kOmokSize; r += 3) {
        for (const int c : {2, 3, 10, 11}) {
            stones.push_back({r, c, 1});
        }
    }
    setUp(stones);
    std::vector<std::pair<int, int>> expected;
    for (int r = 0; r < kOmokSize; ++r) {
        for (int c = 0; c < kOmokSize; ++c) {
            bool two = false;
            for (int d = 1; d <= 4; ++d) {
                two = two || board.m_xy[r][c][d] == 2;
            }
            if (two) {
                expected.emplace_back(r, c);
            }
        }
    }
    ASSERT_GT(expected.size(), 50u);
    expected.resize(50);
    EXPECT_EQ(entries(board.m_b2), expected);
    EXPECT_EQ(board.m_b2.last, 49);
    EXPECT_TRUE(board.m_w2.empty());
    EXPECT_EQ(board.m_w2.last, 0);
}

TEST_F(OmokThreatsTest, ACellEntersEachListOfItsCodesOnce) {
    // (7, 7): a horizontal three and a vertical two of code 1.
    std::vector<Stone> stones = row7({6, 7, 8}, 1);
    stones.push_back({8, 7, 1});
    setUp(stones);
    auto count = [](const OmokList& list, int r, int c) {
        int n = 0;
        for (const auto& e : entries(list)) {
            n += e == std::pair{r, c} ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(count(board.m_b3, 7, 7), 1);
    EXPECT_EQ(count(board.m_b2, 7, 7), 1);
}

TEST_F(OmokThreatsTest, OpenThreeIsAnsweredAtEitherEndAboutHalfTheTime) {
    int low = 0;
    int high = 0;
    for (long seed = 0; seed < 400; ++seed) {
        setUp(row7({6, 7, 8}, 1), seed);
        ASSERT_TRUE(is_alert4(board.m_b3, 3, 8, 1, out, board));
        ASSERT_EQ(out.row, 7);
        ASSERT_TRUE(out.col == 5 || out.col == 9) << int(out.col);
        (out.col == 5 ? low : high) += 1;
    }
    EXPECT_GT(low, 150);
    EXPECT_GT(high, 150);
}

TEST_F(OmokThreatsTest, OpenThreeEnds) {
    struct Case {
        const char* name;
        std::vector<Stone> stones;
        int answerCol;  // -1: none
    };
    std::vector<Stone> blockedLow = row7({6, 7, 8}, 1);
    blockedLow.push_back({7, 4, 1});
    std::vector<Stone> crossing = row7({6, 7, 8}, 1);
    crossing.push_back({8, 9, 1});  // a two across the high end
    crossing.push_back({9, 9, 1});
    // A foe three across the low end: foe stones at anti-diagonal steps -2, -1 and +1 of (7, 5),
    // and an own stone at step +3 that spoils the window beyond, so no foe two is near that end.
    // Rows 4 to 9, columns 3 to 9.
    const std::vector<Stone> foeThreeLow = diagram::stones(4, 3, R"(
        O . . . . . .
        . O . . . . .
        . . . X X X .
        . . . O . . .
        . . . . . . .
        . . . . . X .
    )");
    std::vector<Stone> twoBeatsFoeThree = foeThreeLow;
    twoBeatsFoeThree.push_back({8, 9, 1});
    twoBeatsFoeThree.push_back({9, 9, 1});
    std::vector<Stone> foeThreeBeatsFoeTwo = foeThreeLow;
    foeThreeBeatsFoeTwo.push_back({8, 9, 2});  // a foe two across the high end
    foeThreeBeatsFoeTwo.push_back({9, 9, 2});
    const Case cases[] = {
        // An own stone 4 cells before the centre would make the low end a six.
        {"low side fails min_valid", blockedLow, 9},
        {"against the low edge", row7({1, 2, 3}, 2), 4},
        {"against the high edge", row7({11, 12, 13}, 1), 10},
        {"closed by the edge", row7({0, 1, 2}, 1), -1},
        {"broken three fills the gap", row7({5, 6, 8}, 1), 7},
        {"broken three against the edge", row7({0, 1, 3}, 1), -1},
        {"the end that meets a two", crossing, 9},
        // Both ends meet a shape: an own two first, then a foe three, then a foe two.
        {"an own two before a foe three", twoBeatsFoeThree, 9},
        {"a foe three before a foe two", foeThreeBeatsFoeTwo, 5},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        for (long seed = 0; seed < 20; ++seed) {
            setUp(tc.stones, seed);
            const int stone = tc.stones.front().code;
            const OmokList& threes = stone == 1 ? board.m_b3 : board.m_w3;
            out = {-1, -1};
            const bool found =
                is_alert4(threes, stone == 1 ? 3 : 8, stone == 1 ? 8 : 3, stone, out, board);
            EXPECT_EQ(found, tc.answerCol >= 0);
            if (tc.answerCol >= 0) {
                EXPECT_CELL(out, 7, tc.answerCol);
            } else {
                EXPECT_CELL(out, -1, -1);
            }
        }
    }
}

// The open-four cell of a solid three on row 7, columns 6 to 8, taken when it or the cell beyond it
// also makes a three across; the low end is tried first and answers for the cell beyond too.
TEST_F(OmokThreatsTest, OpenFourThatAlsoMakesAThree) {
    struct Case {
        const char* name;
        std::vector<Stone> extra;
        int answerCol;  // -1: none
    };
    const Case cases[] = {
        {"the low end makes a three across", {{5, 5, 1}, {6, 5, 1}}, 5},
        {"the cell beyond the low end does", {{5, 4, 1}, {6, 4, 1}}, 5},
        {"the high end does", {{8, 9, 1}, {9, 9, 1}}, 9},
        {"the cell beyond the high end does", {{8, 10, 1}, {9, 10, 1}}, 9},
        {"a closed low end leaves the high one",
         {{7, 4, 2}, {5, 5, 1}, {6, 5, 1}, {8, 9, 1}, {9, 9, 1}},
         9},
        {"nothing across", {}, -1},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        std::vector<Stone> stones = row7({6, 7, 8}, 1);
        stones.insert(stones.end(), tc.extra.begin(), tc.extra.end());
        setUp(stones);
        out = {-1, -1};
        EXPECT_EQ(is_alert_open43(board.m_b3, 3, 1, out, board), tc.answerCol >= 0);
        EXPECT_CELL(out, tc.answerCol >= 0 ? 7 : -1, tc.answerCol);
    }
}

TEST_F(OmokThreatsTest, GapFourAnswersTheMiddle) {
    setUp(row7({3, 5, 7, 9}, 1));
    ASSERT_TRUE(is_alert_gap(board.m_b2, 2, 1, out, board));
    EXPECT_CELL(out, 7, 6);

    setUp(row7({0, 2, 4, 6}, 2));
    ASSERT_TRUE(is_alert_gap(board.m_w2, 7, 2, out, board));
    EXPECT_CELL(out, 7, 3);

    for (const auto& missing : {row7({3, 5, 7}, 1), row7({2, 4, 6}, 1)}) {
        setUp(missing);
        out = {-1, -1};
        EXPECT_FALSE(is_alert_gap(board.m_b2, 2, 1, out, board));
        EXPECT_CELL(out, -1, -1);
    }
}

TEST_F(OmokThreatsTest, TwoBecomesASolidThree) {
    for (long seed = 0; seed < 10; ++seed) {
        setUp(row7({6, 8}, 1), seed);
        ASSERT_TRUE(is_alert3(board.m_b2, 2, -1, out, board));
        EXPECT_CELL(out, 7, 7);
    }
    std::vector<Stone> blocked = row7({6, 8}, 1);
    blocked.push_back({7, 5, 2});
    setUp(blocked);
    EXPECT_FALSE(is_alert3(board.m_b2, 2, -1, out, board));

    // With a cross code the middle cell must also centre such a window across.
    std::vector<Stone> crossed = row7({6, 8}, 1);
    crossed.push_back({5, 7, 2});
    crossed.push_back({9, 7, 2});
    setUp(crossed);
    EXPECT_FALSE(is_alert3(board.m_b2, 2, 6, out, board));
    ASSERT_TRUE(is_alert3(board.m_b2, 2, 7, out, board));
    EXPECT_CELL(out, 7, 7);
}

TEST_F(OmokThreatsTest, CrossingWindowsWithinReach) {
    // A code-1 three on row 7 and a code-2 two in column 5 whose window centres on (8, 5).
    std::vector<Stone> offset = row7({6, 7, 8}, 1);
    offset.push_back({9, 5, 2});
    offset.push_back({10, 5, 2});
    setUp(offset);
    EXPECT_FALSE(is_alertxy(board.m_b3, 3, 7, 0, out, board));
    ASSERT_TRUE(is_alertxy(board.m_b3, 3, 7, -1, out, board));
    EXPECT_CELL(out, 7, 5);

    // Centred exactly on (7, 5): reach 0 accepts it.
    std::vector<Stone> exact = row7({6, 7, 8}, 1);
    exact.push_back({5, 5, 2});
    exact.push_back({9, 5, 2});
    setUp(exact);
    ASSERT_TRUE(is_alertxy(board.m_b3, 3, 7, 0, out, board));
    EXPECT_CELL(out, 7, 5);

    // Two steps away needs reach -2.
    std::vector<Stone> far = row7({6, 7, 8}, 1);
    far.push_back({10, 5, 2});
    far.push_back({11, 5, 2});
    setUp(far);
    EXPECT_FALSE(is_alertxy(board.m_b3, 3, 7, -1, out, board));
    ASSERT_TRUE(is_alertxy(board.m_b3, 3, 7, -2, out, board));
    EXPECT_CELL(out, 7, 5);
}

TEST_F(OmokThreatsTest, FourThatAlsoMakesAThreeAcross) {
    // A broken three of code 1 on row 7 and a vertical two over its gap; columns 5 to 8.
    const std::vector<Stone> stones = diagram::stones(7, 5, R"(
        . . X .
        . . X .
        X X . X
    )");
    for (long seed = 0; seed < 10; ++seed) {
        setUp(stones, seed);
        ASSERT_TRUE(is_alert43(board.m_b3, 3, 1, out, board));
        EXPECT_CELL(out, 7, 7);
    }
    setUp(row7({5, 6, 8}, 1));
    EXPECT_FALSE(is_alert43(board.m_b3, 3, 1, out, board));
}

// Two copies of one shape, in rows 3 and 11, so that the later copy's entries come last in every
// list. Walkers that visit the list from its last entry answer in the later copy; those that draw
// the order answer there on an odd first draw and in the earlier copy on an even one. Each call
// takes exactly its own number of draws from the stream.
TEST_F(OmokThreatsTest, ScanOrderAndDrawCountOfEveryListWalker) {
    using Call = std::function<bool(OmokBoard&, OmokCell&)>;
    struct Cell {
        int row, col;
    };
    struct Case {
        const char* name;
        std::vector<Stone> shape;  // rows relative to the copy's row
        bool drawnOrder;
        int draws;
        Cell inEarlier, inLater;  // the answer within the copy; column -1: either end (5 or 9)
        Call call;
    };
    const std::vector<Stone> three = {{0, 6, 1}, {0, 7, 1}, {0, 8, 1}};
    auto with = [](std::vector<Stone> stones, std::initializer_list<Stone> more) {
        stones.insert(stones.end(), more);
        return stones;
    };
    const Case cases[] = {
        {"is_alert4",
         three,
         false,
         1,
         {0, -1},
         {0, -1},
         [](OmokBoard& b, OmokCell& o) { return is_alert4(b.m_b3, 3, 8, 1, o, b); }},
        {"is_alert_open43",
         with(three, {{-2, 5, 1}, {-1, 5, 1}}),
         false,
         0,
         {0, 5},
         {0, 5},
         [](OmokBoard& b, OmokCell& o) { return is_alert_open43(b.m_b3, 3, 1, o, b); }},
        {"is_alert_gap",
         {{0, 3, 1}, {0, 5, 1}, {0, 7, 1}, {0, 9, 1}},
         false,
         0,
         {0, 6},
         {0, 6},
         [](OmokBoard& b, OmokCell& o) { return is_alert_gap(b.m_b2, 2, 1, o, b); }},
        {"is_alertxy",
         with(three, {{-2, 5, 2}, {2, 5, 2}}),
         true,
         1,
         {0, 5},
         {0, 5},
         [](OmokBoard& b, OmokCell& o) { return is_alertxy(b.m_b3, 3, 7, 0, o, b); }},
        {"is_alert43",
         {{0, 5, 1}, {0, 6, 1}, {0, 8, 1}, {1, 7, 1}, {2, 7, 1}},
         true,
         1,
         {0, 7},
         {0, 7},
         [](OmokBoard& b, OmokCell& o) { return is_alert43(b.m_b3, 3, 1, o, b); }},
        {"is_alert3",
         {{0, 6, 1}, {0, 8, 1}},
         true,
         1,
         {0, 7},
         {0, 7},
         [](OmokBoard& b, OmokCell& o) { return is_alert3(b.m_b2, 2, -1, o, b); }},
        // The first entry of a three is its low end's window, the last its high end's.
        {"put_stone4",
         three,
         true,
         1,
         {0, 5},
         {0, 9},
         [](OmokBoard& b, OmokCell& o) { return put_stone4(b.m_b3, 3, o, b); }},
        {"put_stone3",
         {{0, 6, 1}, {0, 7, 1}},
         true,
         1,
         {0, 5},
         {0, 8},
         [](OmokBoard& b, OmokCell& o) { return put_stone3(b.m_b2, 2, o, b); }},
    };
    constexpr int kEarlier = 3;
    constexpr int kLater = 11;
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        std::vector<Stone> stones;
        for (const int copyRow : {kEarlier, kLater}) {
            for (const Stone& s : tc.shape) {
                stones.push_back({copyRow + s.row, s.col, s.code});
            }
        }
        for (long seed = 0; seed < 8; ++seed) {
            SCOPED_TRACE(seed);
            OmokBoard reference{};
            O_srand48(seed, reference);
            long stream[4];
            for (long& value : stream) {
                value = O_lrand48(reference);
            }
            const bool firstDrawOdd = (stream[0] & 1) != 0;
            setUp(stones, seed);
            ASSERT_TRUE(tc.call(board, out));
            const bool later = !tc.drawnOrder || firstDrawOdd;
            const Cell want = later ? tc.inLater : tc.inEarlier;
            EXPECT_EQ(out.row, (later ? kLater : kEarlier) + want.row);
            EXPECT_EQ(out.col, want.col >= 0 ? want.col : firstDrawOdd ? 9 : 5);
            EXPECT_EQ(O_lrand48(board), stream[tc.draws]);
        }
    }
}

TEST_F(OmokThreatsTest, DetectorsDrawOnEntryEvenWithoutAnAnswer) {
    setUp(row7({6, 8}, 1), 99);
    OmokBoard reference = board;
    EXPECT_FALSE(is_alert3(board.m_w2, 7, -1, out, board));
    EXPECT_FALSE(is_alertxy(board.m_w2, 7, 7, 0, out, board));
    EXPECT_FALSE(is_alert43(board.m_w2, 8, 2, out, board));
    EXPECT_FALSE(is_alert4(board.m_w2, 8, 3, 2, out, board));
    EXPECT_FALSE(is_alert_gap(board.m_w2, 7, 2, out, board));
    EXPECT_FALSE(is_alert_open43(board.m_w2, 8, 2, out, board));
    for (int i = 0; i < 4; ++i) {
        O_lrand48(reference);
    }
    EXPECT_EQ(O_lrand48(board), O_lrand48(reference));
}

}  // namespace
}  // namespace gridora
