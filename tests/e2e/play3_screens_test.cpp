// The noughts-and-crosses scene drawn by SDL's software renderer at the moments people look at:
// the start effect, a game with the time warning, the pause overlay, the back key's question,
// the end of a run, and two players on one device with their result (see screens.h).

#include <string>

#include "tests/e2e/play3_fixture.h"
#include "tests/e2e/screens.h"

namespace gridora::e2e {
namespace {

using Play3ScreensTest = ScreensOf<Play3Fixture>;

TEST_F(Play3ScreensTest, StartEffectGameWithWarningLostRunAndPause) {
    start(0);
    stepUntil([&] { return state() == kStateStartEffect; });
    driver_->advance(0.55F);
    save("play3_start.png");

    untilPlaying();
    tapCell(1, 1);
    computerMoves();
    untilBoardOpen();
    tapCell(0, 0);
    computerMoves();
    const PlayerGameInfo& me = *game().my;
    stepUntil([&] { return me.limit - me.elapsed < 0.25F * me.limit; });
    driver_->advance(0.06F);
    save("play3_warning.png");

    tapPause();
    save("play3_pause.png");
    tapNode("game/bar_continue.png");

    EXPECT_EQ(playNothing(), Outcome::Lost);
    tapNode("game/bar_retry.png");
    EXPECT_EQ(playAgainstAStalledComputer(), Outcome::Won) << "the retried run";
    EXPECT_EQ(playNothing(), Outcome::Lost);
    driver_->advance(0.5F);
    save("play3_result.png");
}

TEST_F(Play3ScreensTest, TheBackKeysQuestion) {
    start(0);
    untilPlaying();
    tapCell(1, 1);
    computerMoves();
    untilBoardOpen();
    driver_->backKey();
    driver_->advance(0.3F);
    save("play3_quit.png");
}

// The first player completes the rising diagonal.
TEST_F(Play3ScreensTest, TwoPlayersAndTheirResult) {
    start(1);
    untilPlaying();
    for (const auto& [row, column] : {std::pair{1, 1}, {0, 0}, {2, 0}}) {
        tapCell(row, column);
        untilBoardOpen();
    }
    driver_->advance(0.3F);
    save("play3_versus.png");
    for (const auto& [row, column] : {std::pair{1, 0}, {0, 2}}) {
        tapCell(row, column);
        untilBoardOpen();
    }
    ASSERT_TRUE(stepUntil([&] { return state() == kStateResultShown; }));
    driver_->advance(0.5F);
    save("play3_versus_result.png");
}

}  // namespace
}  // namespace gridora::e2e
