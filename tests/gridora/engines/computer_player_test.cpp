#include "gridora/engines/computer_player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "gridora/engines/grd_engine.h"
#include "gridora/engines/omok_computer.h"
#include "gridora/util/ztutils.h"

namespace gridora {
namespace {

// Every cell filled, no five anywhere: along each line the codes run in pairs at most.
void fillWithoutFive(OmokBoard& board) {
    for (int row = 0; row < kOmokSize; ++row) {
        for (int column = 0; column < kOmokSize; ++column) {
            O_put_stone(row, column, 1 + (column + row / 2) % 2, board);
        }
    }
}

struct LevelCase {
    int level;
    int tier;
    int style;
};

// The single-player levels of five in a row; anything outside 0 to 8 plays like level 1.
constexpr LevelCase kLevelTable[] = {
    {0, 0, 1}, {1, 0, 2}, {2, 0, 0}, {3, 1, 1},  {4, 1, 2}, {5, 1, 0},
    {6, 2, 1}, {7, 2, 2}, {8, 2, 0}, {-1, 0, 2}, {9, 0, 2}, {1000, 0, 2},
};

void PrintTo(const LevelCase& c, std::ostream* out) {
    *out << "level " << c.level;
}

class OmokComputerLevelTest : public testing::TestWithParam<LevelCase> {};

// The player plays on its own board exactly what the table's tier and style play on a twin of
// it, move after move against a fixed opponent, and never touches the game's board.
TEST_P(OmokComputerLevelTest, PlaysTheTablesTierAndStyleOnItsOwnBoard) {
    const LevelCase c = GetParam();
    OmokBoard own{};
    OmokBoard twin{};
    O_init_ready(own);
    O_init_ready(twin);
    O_srand48(c.level + 100, own);
    O_srand48(c.level + 100, twin);
    O_init_ready(g_omok);
    OmokComputerPlayer player(own);
    player.setLevel(c.level);
    EXPECT_EQ(player.args().tier, c.tier);
    EXPECT_EQ(player.args().style, c.style);

    for (int move = 0; move < 30 && !O_is_end(own); ++move) {
        const int code = 1 + move % 2;
        if (code == 2) {
            ASSERT_TRUE(player.playMove(code));
            ASSERT_EQ(O_play_ai(c.tier, c.style, code, twin), 1);
        } else {
            ASSERT_EQ(O_play_ai(2, 0, code, own), 1);
            ASSERT_EQ(O_play_ai(2, 0, code, twin), 1);
        }
        ASSERT_EQ(std::memcmp(own.m_xy, twin.m_xy, sizeof own.m_xy), 0) << "move " << move;
    }
    for (int row = 0; row < kOmokSize; ++row) {
        for (int column = 0; column < kOmokSize; ++column) {
            ASSERT_EQ(O_get_point(row, column, g_omok), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LevelsAndOutOfRange, OmokComputerLevelTest,
                         testing::ValuesIn(kLevelTable));

TEST(OmokComputerPlayerTest, FullBoardReportsNoMoveAndEndsTheGame) {
    OmokBoard board{};
    O_init_ready(board);
    fillWithoutFive(board);
    ASSERT_FALSE(O_is_end(board));
    OmokComputerPlayer player(board);
    player.setLevel(8);
    EXPECT_FALSE(player.playMove(1));
    EXPECT_TRUE(O_is_end(board));
}

TEST(OmokComputerPlayerTest, UnknownCodeChangesNothing) {
    OmokBoard board{};
    O_init_ready(board);
    OmokComputerPlayer player(board);
    EXPECT_FALSE(player.playMove(3));
    EXPECT_EQ(O_get_point(7, 7, board), 0);
    EXPECT_FALSE(O_is_end(board));
}

TEST(GrdEngineComputerPlayerTest, PlaysOneStoneAMoveUntilTheBoardIsFull) {
    ztutils::srand(3);
    GrdEngine engine(3, 3, 3);
    ComputerPlayer& player = engine;
    for (int stones = 1; stones <= 9; ++stones) {
        const int code = 2 - stones % 2;
        ASSERT_TRUE(player.playMove(code)) << stones;
        EXPECT_EQ(engine.moveCount(), stones);
        EXPECT_EQ(engine.O_get_point(engine.O_get_lastY(), engine.O_get_lastX()), code);
    }
    EXPECT_FALSE(player.playMove(1));
    EXPECT_EQ(engine.moveCount(), 9);
}

}  // namespace
}  // namespace gridora
