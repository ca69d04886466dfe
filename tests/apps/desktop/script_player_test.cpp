#include "apps/desktop/script_player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine2d/media/NullAudioEngine.h"
#include "engine2d/platform/FileUtils.h"
#include "engine2d/platform/UserDefault.h"
#include "engine2d/scene/Director.h"
#include "engine2d/testing/Driver.h"
#include "gridora/app/app_manager.h"
#include "gridora/app/game_application.h"
#include "gridora/testing/recording_host.h"

namespace gridora::desktop {
namespace {

using Op = engine2d::NullAudioEngine::Op;

// The launched game on the headless driver, driven as the desktop drives it.
class ScriptPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/gridora-script-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        engine2d::FileUtils::getInstance()->setDefaultResourceRootPath(GRIDORA_ASSETS_DIR);
        engine2d::FileUtils::getInstance()->setWritablePath(folder_ + "/");
        auto audio = std::make_unique<engine2d::NullAudioEngine>();
        audio_ = audio.get();
        engine2d::AudioEngine::setInstance(std::move(audio));
        host::installBackend(std::make_shared<host::RecordingHost>());
        app_ = createGameApplication();
        ASSERT_TRUE(app_->applicationDidFinishLaunching());
        driver_.frame();
    }

    void TearDown() override {
        driver_.director().end();
        driver_.frame();
        app_.reset();
        AppManager::restartSharedAppManager();
        host::installBackend(nullptr);
        engine2d::UserDefault::destroyInstance();
        engine2d::FileUtils::destroyInstance();
        std::filesystem::remove_all(folder_);
    }

    engine2d::testing::Driver driver_;
    std::string folder_;
    engine2d::NullAudioEngine* audio_ = nullptr;
    std::unique_ptr<GameApplication> app_;
};

TEST_F(ScriptPlayerTest, MinimiseAndRestoreComeWhenDueAndRestoreResumesTheMusic) {
    using Kind = ScriptedInput::Kind;
    ScriptPlayer script({{1.0F, Kind::Background, {}}, {2.0F, Kind::Foreground, {}}});
    script.playUntil(0.5F, *app_);
    EXPECT_FALSE(driver_.director().isPaused());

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
}

}  // namespace
}  // namespace gridora::desktop
