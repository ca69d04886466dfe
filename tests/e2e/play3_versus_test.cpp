// Two players on one device: turns with their toasts, results, who opens the next game, and
// a time-out that passes the turn.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "apps/desktop/toast_overlay.h"
#include "gridora/ui/tiled_sprite.h"
#include "tests/e2e/play3_fixture.h"
#include "tests/gridora/engines/board_diagram.h"

namespace gridora::e2e {
namespace {

using Moves = std::vector<std::pair<int, int>>;

class Play3VersusTest : public Play3Fixture {
protected:
    void SetUp() override {
        Play3Fixture::SetUp();
        start(1);
    }

    std::string turnToast(const char* player) const {
        return player + AppManager::sharedAppManager()->getstringDataStr("turn") + "\n";
    }

    // Both players' taps, in turn, each after the last stone's placing animation.
    void play(const Moves& moves) {
        untilPlaying();
        for (const auto& [row, column] : moves) {
            ASSERT_EQ(state(), kStatePlaying);
            tapCell(row, column);
            driver_->advance(0.25F);
        }
    }

    // The closing animation, then the result screen.
    void toResult() {
        driver_->advance(2.1F);
        ASSERT_EQ(state(), kStateResultShown);
    }
};

TEST_F(Play3VersusTest, TurnsResultsAndWhoOpensTheNextGame) {
    EXPECT_EQ(game().my->name, "1Player");
    EXPECT_EQ(game().opp->name, "2Player");
    EXPECT_TRUE(shows("game/ui_text_1p.png"));
    EXPECT_EQ(labelText("seconds_my"), "<none>") << "no digits with two players";
    EXPECT_EQ(game().my->limit, 15.0F);

    // Game 1: the first player (crosses, the odd moves) completes the bottom row.
    play(diagram::moves(R"(
        . . .
        2 4 .
        1 3 5
    )"));
    EXPECT_EQ(toasts(), (std::vector<std::string>{turnToast("1Player"), turnToast("2Player"),
                                                  turnToast("1Player"), turnToast("2Player"),
                                                  turnToast("1Player")}));
    EXPECT_EQ(soundsPlayed("turn_change.wav"), 5);
    EXPECT_EQ(state(), kStateClosingVersus);
    toResult();
    EXPECT_EQ(soundsPlayed("win.wav"), 1);
    EXPECT_TRUE(shows("banner"));
    EXPECT_EQ(tile("banner"), 0);
    EXPECT_EQ(tile("sign"), 0);
    EXPECT_TRUE(shows("game/share.png"));
    EXPECT_TRUE(shows("game/bar_menu.png"));

    // Game 2: the first player made the last move, so the second player opens with crosses.
    host_->clearCalls();
    tapNode("game/bar_retry.png");
    untilPlaying();
    EXPECT_EQ(game().my->stone, kStoneSecond);
    EXPECT_EQ(toasts().front(), turnToast("2Player"));
    EXPECT_EQ(tile("mark_my"), 1);
    EXPECT_EQ(tile("mark_opp"), 0);
    // Crosses (second player, the odd moves) and noughts fill the board without a line.
    play(diagram::moves(R"(
        4 7 9
        5 1 6
        2 8 3
    )"));
    EXPECT_TRUE(game().draw);
    toResult();
    EXPECT_FALSE(shows("banner"));
    EXPECT_EQ(tile("sign"), 2);
    EXPECT_FALSE(shows("game/share.png"));

    // Game 3: the second player made the last move of the draw; the first player opens.
    tapNode("game/bar_retry.png");
    untilPlaying();
    EXPECT_EQ(game().my->stone, kStoneFirst);
    // The second player (noughts, the even moves) wins down the middle column.
    play(diagram::moves(R"(
        5 8 3
        6 4 .
        1 2 7
    )"));
    EXPECT_FALSE(game().won);
    toResult();
    EXPECT_EQ(tile("banner"), 1);
    EXPECT_EQ(tile("sign"), 0);
}

TEST_F(Play3VersusTest, TimeOutPassesTheTurnWithoutEndingTheGame) {
    untilPlaying();
    host_->clearCalls();
    driver_->advance(15.05F);
    EXPECT_EQ(state(), kStatePlaying);
    EXPECT_EQ(game().turn, kStoneSecond);
    EXPECT_EQ(game().opp->limit, 15.0F);
    EXPECT_LT(game().opp->elapsed, 0.2F);
    EXPECT_EQ(toasts(), std::vector<std::string>{turnToast("2Player")});
    EXPECT_NE(named("game/timeover.png"), nullptr);
    EXPECT_EQ(stonesOnBoard(), 0);
    tapCell(2, 2);
    EXPECT_EQ(scene_->getEngine()->O_get_point(2, 2), kStoneSecond);
}

// The bottom panel counts each player's won games since the scene opened; the mover's card is
// lit, with the turn tab under it.
TEST_F(Play3VersusTest, TheMoversCardIsLitAndTheTallyCountsEachPlayersWins) {
    untilPlaying();
    driver_->frame();
    EXPECT_TRUE(shows("turn_marker"));
    EXPECT_EQ(named("turn_marker")->getPositionX(), 0.0F) << "the first player's card";
    EXPECT_TRUE(shows("game/turn_tab.png"));
    // The first player completes the rising diagonal.
    play({{1, 1}});
    EXPECT_EQ(named("turn_marker")->getPositionX(), 240.0F) << "the second player's card";
    play({{0, 0}, {2, 0}, {1, 0}, {0, 2}});
    EXPECT_FALSE(shows("turn_marker")) << "no mover once the game is over";
    toResult();
    EXPECT_EQ(labelText("wins_first"), "1");
    EXPECT_EQ(labelText("wins_second"), "0");

    // A draw counts for nobody.
    tapNode("game/bar_retry.png");
    play(diagram::moves(R"(
        4 7 9
        5 1 6
        2 8 3
    )"));
    toResult();
    // The second player (noughts, the even moves) wins down the middle column.
    tapNode("game/bar_retry.png");
    play(diagram::moves(R"(
        5 8 3
        6 4 .
        1 2 7
    )"));
    toResult();
    EXPECT_EQ(labelText("wins_first"), "1");
    EXPECT_EQ(labelText("wins_second"), "1");
    EXPECT_EQ(scene_->getVersusWins(), (std::array<int32_t, 2>{1, 1}));
}

// With the desktop's toasts: each turn's toast is the one that shows, none comes after the game
// is over, and none covers the board.
TEST_F(Play3VersusTest, OnTheDesktopTheTurnsToastIsCurrentAndClearOfTheBoard) {
    auto* overlay = desktop::ToastOverlay::create();
    driver_->director().setNotificationNode(overlay);
    host_->add(host::methods::kMakeToast, [overlay](std::span<const host::HostArg> args) {
        overlay->show(std::get<std::string>(args[0]), desktop::ToastLength::Short);
        return host::HostResult{};
    });
    const engine2d::Rect board = scene_->getBoard()->getBoundingBox();
    untilPlaying();
    const Moves moves = diagram::moves(R"(
        . . .
        2 4 .
        1 3 5
    )");
    for (std::size_t i = 0; i < moves.size(); ++i) {
        ASSERT_EQ(overlay->shownText(), turnToast(i % 2 == 0 ? "1Player" : "2Player")) << i;
        ASSERT_NE(overlay->shownToast(), nullptr);
        EXPECT_FALSE(overlay->shownToast()->getBoundingBox().intersectsRect(board)) << i;
        tapCell(moves[i].first, moves[i].second);
        driver_->advance(0.25F);
    }
    EXPECT_EQ(state(), kStateClosingVersus);
    toResult();
    EXPECT_EQ(overlay->shownText(), "") << "no toast over the result's buttons";
    driver_->advance(10.0F);
    EXPECT_EQ(overlay->shownText(), "");
}

}  // namespace
}  // namespace gridora::e2e
