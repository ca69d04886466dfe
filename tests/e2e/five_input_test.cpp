// Select-then-confirm on the five-in-a-row board: what a touch selects, what the OK button
// places, and what a second press of it does.

#include "tests/e2e/five_fixture.h"

namespace gridora::e2e {
namespace {

// Drives the board by touches and checks the two steps of a move: lifting the finger on an empty
// cell selects it and turns OK on, and OK then makes the selection a stone of the side to move.
// The tests start from a game that is already being played, with the first stone to move. They
// compare what is drawn with the board and the turn, since a selection may show without placing
// anything. After a stone is placed, untilBoardOpen() has to run before the next cell is touched.
class FiveInputTest : public FiveFixture {
protected:
    // Two players on one device, so that every turn takes touches.
    void SetUp() override {
        FiveFixture::SetUp();
        start({.mode = 1});
        untilPlaying();
    }

    bool selectionShown() const {
        return shows("game/select000.png") && shows("game/ani_okbtn_1.png") &&
               shows("game/ani_okbtn_2.png");
    }
    bool crossHairShown() const { return shows("game/bar_1.png") && shows("game/bar_2.png"); }
};

TEST_F(FiveInputTest, ALiftOnAnEmptyCellSelectsItAndOkPlacesTheMoversStone) {
    EXPECT_FALSE(okEnabled()) << "nothing is selected at the start";
    const engine2d::Vec2 point = cellPoint(4, 9);
    driver_->press(point.x, point.y);
    driver_->frame();
    EXPECT_TRUE(crossHairShown()) << "the cross-hair follows the finger";
    // Each bar is checked on one axis: bar_1 has to share the finger's x and bar_2 its y, so
    // together they cross at the touched cell.
    EXPECT_EQ(named("game/bar_1.png")->getPosition().x, point.x);
    EXPECT_EQ(named("game/bar_2.png")->getPosition().y, point.y);
    EXPECT_FALSE(selectionShown());
    driver_->release(point.x, point.y);
    driver_->frame();
    EXPECT_FALSE(crossHairShown());
    EXPECT_TRUE(okEnabled());
    EXPECT_TRUE(selectionShown());
    ASSERT_TRUE(shows("preview_x"));
    EXPECT_FALSE(shows("preview_o"));
    EXPECT_EQ(named("preview_x")->getPosition(), PlayScene::cellCentre(4, 9));
    EXPECT_EQ(named("preview_x")->getOpacity(), 150);
    EXPECT_EQ(named("game/select000.png")->getPosition(), PlayScene::cellCentre(4, 9));
    EXPECT_EQ(O_get_point(4, 9), 0) << "a selection alone places nothing";

    tapOk();
    EXPECT_EQ(O_get_point(4, 9), kStoneFirst);
    EXPECT_EQ(game().turn, kStoneSecond);
    EXPECT_FALSE(okEnabled());
    EXPECT_FALSE(selectionShown());
    EXPECT_EQ(soundsPlayed("stone_put.wav"), 1);
    untilBoardOpen();
    tapCell(5, 9);
    EXPECT_TRUE(shows("preview_o")) << "the preview is the mover's stone";
    EXPECT_FALSE(shows("preview_x"));
}

TEST_F(FiveInputTest, ALiftOnAnOccupiedCellLeavesOkOffAndATouchDownTurnsItOff) {
    place(7, 7);
    untilBoardOpen();
    tapCell(7, 7);
    EXPECT_FALSE(okEnabled());
    EXPECT_FALSE(selectionShown());
    // The stone at (7, 7) passed the turn to the second stone, so preview_o is the picture that
    // would show here.
    EXPECT_FALSE(shows("preview_o"));

    tapCell(7, 8);
    ASSERT_TRUE(okEnabled());
    const engine2d::Vec2 point = cellPoint(0, 0);
    driver_->press(point.x, point.y);
    EXPECT_FALSE(okEnabled()) << "until the next lift";
    EXPECT_FALSE(selectionShown());
    EXPECT_FALSE(shows("preview_o"));
    // Off the board and lifted there: nothing is selected.
    driver_->move(240, 40);
    driver_->release(240, 40);
    EXPECT_FALSE(okEnabled());
    EXPECT_FALSE(scene_->isTouching());
    tapOk();
    EXPECT_EQ(game().moveCount, 1);
    EXPECT_EQ(game().turn, kStoneSecond);
}

// Pressing OK again must not place a second stone or pass the turn back, whether the press comes
// as a touch or straight into the handler.
TEST_F(FiveInputTest, TwoOkReleasesInOneFramePlaceOneStone) {
    tapCell(7, 7);
    tapOk();
    tapOk();
    EXPECT_EQ(game().moveCount, 1);
    EXPECT_EQ(stonesOnBoard(kStoneFirst), 1);
    EXPECT_EQ(stonesOnBoard(kStoneSecond), 0);
    EXPECT_EQ(game().turn, kStoneSecond) << "the turn passed once";

    // Two releases the button takes before anything else runs: the second finds no selection.
    untilBoardOpen();
    tapCell(8, 8);
    TouchSprite* ok = okButton();
    // Calling the handler directly goes past the button's enabled state, so here the scene itself
    // has to refuse the second release. The count goes from 1 to 2 and not to 3.
    EXPECT_TRUE(scene_->onClick_PutStone(ok, nullptr, CLICK_EVENT_ENDED, 0, true));
    scene_->onClick_PutStone(ok, nullptr, CLICK_EVENT_ENDED, 0, true);
    EXPECT_EQ(game().moveCount, 2);
    EXPECT_EQ(stonesOnBoard(kStoneSecond), 1);
    EXPECT_EQ(game().turn, kStoneFirst);
}

TEST_F(FiveInputTest, ASelectionDoesNotOutliveItsTurn) {
    tapCell(7, 7);
    ASSERT_TRUE(okEnabled());
    timeOut();
    EXPECT_EQ(game().turn, kStoneSecond);
    EXPECT_FALSE(selectionShown());
    EXPECT_FALSE(okEnabled());
    EXPECT_TRUE(shows("game/timeover.png"));
    // The cell was selected by the first player. If the selection lived on, this press would put
    // the second player's stone on (7, 7).
    tapOk();
    EXPECT_EQ(O_get_point(7, 7), 0) << "the other player's turn places nothing of the old one";
}

}  // namespace
}  // namespace gridora::e2e
