// The online mode's scene with the test host standing in for the match: what it shows, the
// start handshake it waits for, the double-three markers and the 15 s pause limit. The
// opponent's part is scripted: the handshake's answer sets state 2, and the opponent's turns
// end with the time-out message's setTimeOver.

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gridora/play/play_flow.h"
#include "tests/e2e/five_online_fixture.h"

namespace gridora::e2e {
namespace {

class FiveOnlineTest : public FiveOnlineFixture {
protected:
    void handshakeDone() {
        game().setState(kStateHandshakeDone);
        untilPlaying();
    }

    // The opponent's turn ends without a stone, as the time-out message ends it.
    void opponentPasses() {
        ASSERT_FALSE(myTurn());
        scene_->setTimeOver();
    }

    std::set<std::pair<int, int>> markerCells() const {
        std::set<std::pair<int, int>> cells;
        for (const engine2d::Node* marker : driver_->findAll([](const engine2d::Node& node) {
                 return node.getName() == "game/not.png" &&
                        engine2d::testing::Driver::isVisibleOnScreen(&node);
             })) {
            const engine2d::Vec2 at = marker->getPosition();
            cells.insert({static_cast<int>(at.y) / 32, static_cast<int>(at.x) / 32});
        }
        return cells;
    }

    // Where stone 1 may not go, by the board's own rule.
    static std::set<std::pair<int, int>> doubleThreeCells() {
        std::set<std::pair<int, int>> cells;
        for (int row = 0; row < 15; ++row) {
            for (int column = 0; column < 15; ++column) {
                if (O_get_point(row, column) == 0 && O_put_check_33(row, column, 1) == 1) {
                    cells.insert({row, column});
                }
            }
        }
        return cells;
    }
};

TEST_F(FiveOnlineTest, ShowsBothRecordsAndWaitsForTheStartHandshake) {
    startMatch(0);
    EXPECT_EQ(labelText("name_my"), app().getstringDataStr("playerme"));
    EXPECT_EQ(labelText("name_opp"), "Rival");
    EXPECT_EQ(labelText("win_my"), "5");
    EXPECT_EQ(labelText("lose_my"), "2");
    EXPECT_EQ(labelText("win_opp"), "3");
    EXPECT_EQ(labelText("lose_opp"), "4");
    EXPECT_EQ(
        driver_
            ->findAll([](const engine2d::Node& n) { return n.getName() == "game/score_panel.png"; })
            .size(),
        2U);
    EXPECT_NE(named("flag_my"), nullptr);
    EXPECT_NE(named("flag_opp"), nullptr);
    EXPECT_EQ(tile("ping"), 4);
    EXPECT_EQ(named("ping")->getPosition(), engine2d::Vec2(199, 707));

    driver_->advance(5.0F);
    EXPECT_EQ(state(), kStateNew) << "no game before both devices are ready";
    EXPECT_FALSE(shows("game/start.png"));
    handshakeDone();
    EXPECT_TRUE(myTurn());
    EXPECT_EQ(toasts().back(),
              ztutils::withLineBreaks("Local Player" + app().getstringDataStr("turn") + "\n"));
    place(7, 7);
    EXPECT_EQ(toasts().back().rfind("Rival", 0), 0U) << "the opponent's turn names the opponent";
}

TEST_F(FiveOnlineTest, DoubleThreeMarkersOnlyOnStoneOnesTurns) {
    startMatch(1);
    handshakeDone();
    for (const auto& [row, column] : {std::pair{7, 5}, {7, 6}, {5, 7}, {6, 7}}) {
        EXPECT_TRUE(markerCells().empty());
        place(row, column);
        EXPECT_TRUE(markerCells().empty()) << "none on stone 2's turn";
        opponentPasses();
    }
    const std::set<std::pair<int, int>> forbidden = doubleThreeCells();
    ASSERT_TRUE(forbidden.contains({7, 7}));
    EXPECT_EQ(markerCells(), forbidden);

    // A forbidden cell is refused: nothing to confirm.
    untilBoardOpen();
    tapCell(7, 7);
    EXPECT_FALSE(okEnabled());
    EXPECT_FALSE(shows("preview_x"));
    tapOk();
    EXPECT_EQ(O_get_point(7, 7), 0);

    place(0, 0);
    EXPECT_TRUE(markerCells().empty()) << "gone as soon as stone 1 has moved";
    opponentPasses();
    EXPECT_EQ(markerCells(), doubleThreeCells());
}

TEST_F(FiveOnlineTest, NoMarkersWithoutTheRule) {
    startMatch(0);
    handshakeDone();
    for (const auto& [row, column] : {std::pair{7, 5}, {7, 6}, {5, 7}, {6, 7}}) {
        place(row, column);
        opponentPasses();
    }
    EXPECT_TRUE(markerCells().empty());
    place(7, 7);
    EXPECT_EQ(O_get_point(7, 7), kStoneFirst) << "free play allows the double three";
}

// The match's results are the online issue's to count; the screens for their values are here.
TEST_F(FiveOnlineTest, ResultScreensOfAMatch) {
    startMatch(0);
    driver_->advance(0.1F);  // the waiting for the handshake has begun
    struct Case {
        int value;
        int sign;
    };
    for (const Case c : {Case{play_flow::kResultOnlineWon, 0}, Case{play_flow::kResultDraw, 2},
                         Case{play_flow::kResultLost, 1}}) {
        scene_->showEffectLayer(3, c.value);
        driver_->frame();
        EXPECT_EQ(tile("sign"), c.sign) << c.value;
        EXPECT_TRUE(shows("sign")) << c.value;
        EXPECT_FALSE(shows("banner")) << c.value;
        EXPECT_FALSE(shows("game/share.png")) << c.value;
        EXPECT_FALSE(shows("game/result_panel.png")) << c.value;
        EXPECT_TRUE(shows("game/bar_retry.png")) << c.value;
        EXPECT_TRUE(shows("game/bar_menu.png")) << c.value;
    }
}

// The opponent's clock cannot wait: online the back key's question holds nothing.
TEST_F(FiveOnlineTest, TheQuitQuestionLeavesTheMatchRunning) {
    startMatch(0);
    handshakeDone();
    driver_->advance(1.0F);
    const float elapsed = game().my->elapsed;
    driver_->backKey();
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(state(), kStatePlaying);
    EXPECT_FALSE(app().holdHostAnswers);
    driver_->advance(2.0F);
    EXPECT_NEAR(game().my->elapsed, elapsed + 2.0F, 0.05F);
    tapNode("common/button_no.png");
    EXPECT_EQ(state(), kStatePlaying);
    EXPECT_TRUE(commands("leavematch").empty());
}

TEST_F(FiveOnlineTest, APauseOfFifteenSecondsLeavesTheMatch) {
    startMatch(0);
    handshakeDone();
    tapPause();
    ASSERT_TRUE(overlayShown());
    driver_->advance(14.9F);
    EXPECT_TRUE(commands("leavematch").empty());
    EXPECT_TRUE(toasts().size() == 1U) << "only the start's turn toast";
    driver_->advance(0.2F);
    EXPECT_EQ(commands("leavematch").size(), 1U);
    EXPECT_EQ(toasts().back(), shownText("pausegametimeerror"));
    EXPECT_FALSE(scene_->isTouchEnabled());
    const engine2d::Scene* left = driver_->director().getRunningScene();
    driver_->advance(1.1F);
    EXPECT_NE(driver_->director().getRunningScene(), left) << "on to the title after 1.0 s";
    scene_ = nullptr;
}

TEST_F(FiveOnlineTest, ContinuingBeforeFifteenSecondsCancelsTheLimit) {
    startMatch(0);
    handshakeDone();
    tapPause();
    driver_->advance(14.0F);
    tapNode("game/bar_continue.png");
    EXPECT_EQ(state(), kStatePlaying);
    driver_->advance(5.0F);
    EXPECT_TRUE(commands("leavematch").empty());
    // A new pause has a limit of its own, counted from its start.
    tapPause();
    driver_->advance(14.9F);
    EXPECT_TRUE(commands("leavematch").empty());
    driver_->advance(0.2F);
    EXPECT_EQ(commands("leavematch").size(), 1U);
}

}  // namespace
}  // namespace gridora::e2e
