// Two players on one device on the five-in-a-row board.

#include <string>
#include <vector>

#include "tests/e2e/five_fixture.h"

namespace gridora::e2e {
namespace {

class FiveVersusTest : public FiveFixture {
protected:
    void SetUp() override {
        FiveFixture::SetUp();
        start({.mode = 1});
    }

    std::string turnToast(const std::string& player) const {
        return ztutils::withLineBreaks(player + app().getstringDataStr("turn") + "\n");
    }
};

TEST_F(FiveVersusTest, TurnsTimeOutsAndTheWinnerMovingSecondNext) {
    EXPECT_TRUE(shows("game/ui_text_1p.png"));
    EXPECT_TRUE(shows("game/ui_text_2p.png"));
    EXPECT_FALSE(shows("game/score_panel.png"));
    untilPlaying();
    EXPECT_EQ(toasts(), std::vector<std::string>{turnToast("1Player")});
    place(7, 3);
    place(8, 3);
    EXPECT_EQ(toasts().back(), turnToast("1Player"));
    EXPECT_EQ(soundsPlayed("turn_change.wav"), 3);
    place(7, 4);
    // The second player lets the clock run out: the turn passes without a stone.
    ASSERT_EQ(game().turn, kStoneSecond);
    timeOut();
    EXPECT_EQ(state(), kStatePlaying);
    EXPECT_EQ(game().turn, kStoneFirst);
    EXPECT_EQ(stonesOnBoard(kStoneSecond), 1);
    EXPECT_EQ(game().my->limit, kOmokMoveTime);
    EXPECT_EQ(toasts().back(), turnToast("1Player"));
    for (const int column : {5, 6}) {
        place(7, column);
        place(8, column - 1);
    }
    place(7, 7);
    ASSERT_EQ(state(), kStateClosingVersus);
    EXPECT_TRUE(game().won) << "the first player made the last move";
    toResult();
    EXPECT_TRUE(shows("banner"));
    EXPECT_EQ(tile("banner"), 0);
    EXPECT_EQ(tile("sign"), 0);
    EXPECT_TRUE(shows("game/share.png"));
    EXPECT_FALSE(shows("game/result_panel.png"));
    EXPECT_EQ(soundsPlayed("win.wav"), 1);

    tapNode("game/bar_retry.png");
    untilPlaying();
    EXPECT_EQ(game().my->stone, kStoneSecond) << "the winner moves second";
    EXPECT_EQ(tile("mark_my"), 1);
    EXPECT_EQ(tile("mark_opp"), 0);
    EXPECT_EQ(toasts().back(), turnToast("2Player"));
    EXPECT_EQ(stonesShown("game/x.png") + stonesShown("game/o.png"), 0U);
    EXPECT_FALSE(shows("last_move"));
    place(2, 2);
    EXPECT_EQ(O_get_point(2, 2), kStoneFirst) << "the second player opens with stone 1";
}

// Time-outs let one side place stone after stone: every one of them is shown, well beyond half
// the board's cells.
TEST_F(FiveVersusTest, EveryStoneOfOneColourIsShown) {
    untilPlaying();
    std::vector<BoardCell> cells;
    for (int row = 0; row < 15 && cells.size() < 114; ++row) {
        for (int column = 0; column < 15 && cells.size() < 114; ++column) {
            // No five in any direction among these cells.
            if ((row + 2 * column) % 5 != 0) {
                cells.push_back({row, column});
            }
        }
    }
    for (const BoardCell cell : cells) {
        place(cell.row, cell.column);
        ASSERT_EQ(state(), kStatePlaying);
        timeOut();
    }
    driver_->advance(0.25F);
    EXPECT_EQ(game().moveCount, 114);
    EXPECT_EQ(stonesShown("game/x.png"), 114U);
    for (const BoardCell cell : cells) {
        EXPECT_EQ(O_get_point(cell.row, cell.column), kStoneFirst);
    }
}

// The last free cell completes a five: a win, although the board is also full. Crosses hold
// every cell with (row + 2 column) mod 5 not 0 (no five among them), noughts all but one of the
// others, and the last cross goes on (7, 4), between crosses on (7, 2), (7, 3), (7, 5), (7, 6).
TEST_F(FiveVersusTest, AFiveMadeByTheLastFreeCellIsAWin) {
    untilPlaying();
    const BoardCell last{7, 4};
    std::vector<BoardCell> crosses;
    std::vector<BoardCell> noughts;
    for (int row = 0; row < 15; ++row) {
        for (int column = 0; column < 15; ++column) {
            if (row == last.row && column == last.column) {
                continue;
            }
            ((row + 2 * column) % 5 != 0 ? crosses : noughts).push_back({row, column});
        }
    }
    crosses.push_back(last);
    std::size_t nextCross = 0;
    std::size_t nextNought = 0;
    while (nextCross < crosses.size()) {
        ASSERT_EQ(state(), kStatePlaying);
        std::vector<BoardCell>& cells = game().turn == kStoneFirst ? crosses : noughts;
        std::size_t& next = game().turn == kStoneFirst ? nextCross : nextNought;
        if (next < cells.size()) {
            place(cells[next].row, cells[next].column);
            ++next;
        } else {
            timeOut();
        }
    }
    EXPECT_EQ(game().moveCount, 225);
    ASSERT_EQ(state(), kStateClosingVersus);
    EXPECT_FALSE(game().draw);
    EXPECT_TRUE(game().won);
    driver_->frame();
    EXPECT_EQ(soundsPlayed("stone_five.wav"), 1);
    toResult();
    EXPECT_EQ(tile("banner"), 0);
    EXPECT_EQ(tile("sign"), 0);
}

}  // namespace
}  // namespace gridora::e2e
