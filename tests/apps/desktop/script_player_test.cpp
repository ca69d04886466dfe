#include "apps/desktop/script_player.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine2d/media/NullAudioEngine.h"
#include "engine2d/scene/Director.h"
#include "engine2d/testing/Driver.h"
#include "gridora/app/game_application.h"
#include "gridora/testing/test_world.h"

namespace gridora::desktop {
namespace {

using Op = engine2d::NullAudioEngine::Op;

// The launched game on the headless driver, driven as the desktop drives it.
class ScriptPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world_.launch());
        app_ = &world_.application();
    }

    testing::TestWorld world_{{.assetsRoot = GRIDORA_ASSETS_DIR}};
    engine2d::testing::Driver& driver_ = world_.driver();
    engine2d::NullAudioEngine* audio_ = &world_.audio();
    GameApplication* app_ = nullptr;
};

TEST_F(ScriptPlayerTest, MinimiseAndRestoreComeWhenDueAndRestoreResumesTheMusic) {
    using Kind = ScriptedInput::Kind;
    ScriptPlayer script({{1.0F, Kind::Background, {}}, {2.0F, Kind::Foreground, {}}});
    script.playUntil(0.5F, *app_);
    EXPECT_FALSE(driver_.director().isPaused());
    EXPECT_EQ(script.nextTime(), 1.0F) << "the loop sleeps until then";

    script.playUntil(1.0F, *app_);
    EXPECT_TRUE(driver_.director().isPaused());
    EXPECT_TRUE(g_pauseApp);
    EXPECT_EQ(audio_->count(Op::PauseMusic), 1);

    script.playUntil(2.5F, *app_);
    EXPECT_FALSE(driver_.director().isPaused());
    EXPECT_TRUE(driver_.director().isAnimating());
    EXPECT_FALSE(g_pauseApp);
    EXPECT_EQ(audio_->count(Op::ResumeMusic), 1);

    script.playUntil(10.0F, *app_);
    EXPECT_EQ(audio_->count(Op::PauseMusic), 1) << "each input plays once";
    EXPECT_EQ(script.nextTime(), std::numeric_limits<float>::infinity());
}

}  // namespace
}  // namespace gridora::desktop
