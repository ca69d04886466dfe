// The scene drawn by SDL's software renderer: four moments of a game saved as PNG pictures,
// into GRIDORA_SCREENS_DIR when it is set (docs/screens/ is made that way) and into the test's
// scratch folder otherwise. Each picture must show more than a blank screen.

#include <cstdlib>
#include <set>
#include <string>

#include "engine2d/media/Image.h"
#include "engine2d/render/sdl/SdlOffscreenRenderer.h"
#include "tests/e2e/play3_fixture.h"

namespace gridora::e2e {
namespace {

class Play3ScreensTest : public Play3Fixture {
protected:
    testing::TestWorld::Options worldOptions() override {
        testing::TestWorld::Options options = Play3Fixture::worldOptions();
        auto renderer = std::make_unique<engine2d::SdlOffscreenRenderer>(480, 800);
        renderer_ = renderer.get();
        options.renderer = std::move(renderer);
        return options;
    }

    void SetUp() override {
        Play3Fixture::SetUp();
        ASSERT_TRUE(renderer_->isReady());
        const char* screens = std::getenv("GRIDORA_SCREENS_DIR");
        outputDir_ = screens != nullptr ? screens : world_->root().string();
    }

    void save(const std::string& name) {
        driver_->frame();
        const engine2d::Image picture = renderer_->capture();
        std::set<std::uint32_t> colours;
        for (std::size_t i = 0; i + 3 < picture.rgba.size() && colours.size() < 64; i += 4 * 97) {
            colours.insert(static_cast<std::uint32_t>(picture.rgba[i]) << 16 |
                           static_cast<std::uint32_t>(picture.rgba[i + 1]) << 8 |
                           picture.rgba[i + 2]);
        }
        EXPECT_GE(colours.size(), 8U) << name << " looks blank";
        EXPECT_TRUE(renderer_->savePng(outputDir_ + "/" + name));
    }

    engine2d::SdlOffscreenRenderer* renderer_ = nullptr;
    std::string outputDir_;
};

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

}  // namespace
}  // namespace gridora::e2e
