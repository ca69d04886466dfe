// The noughts-and-crosses scene drawn only when something changed, as the desktop game draws
// it: every frame the director skips must look like the last one drawn, a still screen draws
// nothing, and a running clock or animation draws every frame.

#include <cstdint>

#include "tests/e2e/play3_fixture.h"

namespace gridora::e2e {
namespace {

class Play3QuietTest : public Play3Fixture {
protected:
    void SetUp() override {
        Play3Fixture::SetUp();
        driver_->checkSkippedFrames();
    }

    void TearDown() override {
        EXPECT_EQ(driver_->staleFrames(), 0) << "frames skipped although the picture changed";
        Play3Fixture::TearDown();
    }

    // Frames drawn in `seconds` of frames of 1/60 s.
    std::uint64_t framesDrawnIn(float seconds) {
        const std::uint64_t before = driver_->director().getDrawnFrames();
        driver_->advance(seconds);
        return driver_->director().getDrawnFrames() - before;
    }

    // Two players: the crosses complete the bottom row, then the closing animation.
    void toVersusResult() {
        start(1);
        untilPlaying();
        for (const auto& [row, column] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}}) {
            tapCell(row, column);
            driver_->advance(0.25F);
        }
        driver_->advance(2.1F);
        ASSERT_EQ(state(), kStateResultShown);
    }
};

TEST_F(Play3QuietTest, ThePausedGameDrawsNothingUntilTouched) {
    start(0);
    untilPlaying();
    tapPause();
    driver_->advance(1);
    EXPECT_EQ(framesDrawnIn(10), 0U);
    EXPECT_LT(driver_->director().getIdleTime(), 0.05) << "the manager's clock ticks on";

    tapNode("game/bar_continue.png");
    EXPECT_EQ(framesDrawnIn(1), 60U) << "the clock runs again";
    tapPause();
    driver_->backKey();
    EXPECT_GT(framesDrawnIn(1), 0U);
}

TEST_F(Play3QuietTest, ARunningClockAndThePulsingResultSignDrawEveryFrame) {
    toVersusResult();
    EXPECT_EQ(framesDrawnIn(2), 120U) << "the result sign pulses for ever";
    tapNode("game/bar_retry.png");
    untilPlaying();
    EXPECT_EQ(framesDrawnIn(2), 120U) << "the time bar shrinks with every frame";
}

TEST_F(Play3QuietTest, WholeGamesAgainstTheComputerShowEveryChange) {
    start(0);
    playBest();
    playNothing();
    EXPECT_EQ(state(), kStateResultShown);
    tapNode("game/bar_retry.png");
    driver_->advance(3);
}

}  // namespace
}  // namespace gridora::e2e
