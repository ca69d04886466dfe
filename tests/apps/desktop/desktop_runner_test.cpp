#include "apps/desktop/desktop_runner.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "apps/desktop/folder_lock.h"
#include "engine2d/platform/FileUtils.h"
#include "engine2d/platform/UserDefault.h"
#include "engine2d/scene/Director.h"
#include "engine2d/testing/TempFolder.h"
#include "gridora/app/app_manager.h"
#include "tests/support/loopback_http.h"

// The session bus that SDL's video start-up opens keeps its allocations until exit; they are
// the system library's, not the game's.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer runtime names this hook
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace gridora::desktop {
namespace {

namespace fs = std::filesystem;

// The whole desktop game in this process, in a fresh writable folder.
class DesktopRun : public ::testing::Test {
protected:
    void SetUp() override {
        options_.writableFolder = folder_ + "/writable/";
        options_.language = "en";
        fs::create_directories(options_.writableFolder);
    }

    void TearDown() override {
        // The next test's game is another life of the application.
        AppManager::restartSharedAppManager();
        engine2d::UserDefault::destroyInstance();
        engine2d::FileUtils::destroyInstance();
    }

    static bool isPng(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        char signature[8] = {};
        in.read(signature, sizeof signature);
        return in && std::string(signature, 8) == "\x89PNG\r\n\x1a\n";
    }

    engine2d::testing::TempFolder temp_;
    const std::string folder_ = temp_.path().string();
    DesktopOptions options_;
};

TEST_F(DesktopRun, ScreenshotRunPlaysTheGameAndWritesEachPicture) {
    options_.screenshotFolder = folder_ + "/shots";
    options_.seconds = 2.5F;
    options_.shotTimes = {0.5F, 2.5F};
    ASSERT_EQ(runDesktop(options_), 0);
    EXPECT_TRUE(isPng(folder_ + "/shots/shot-0000.50s.png"));
    EXPECT_TRUE(isPng(folder_ + "/shots/shot-0002.50s.png"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_ + "/shots"), fs::directory_iterator()),
              2);
    EXPECT_EQ(engine2d::UserDefault::getInstance()->getIntegerForKey("plcnt"), 1);
}

TEST_F(DesktopRun, AContentServerIsAskedForTheMoreGamesListAtStart) {
    std::mutex mutex;
    std::condition_variable asked;
    std::string path;
    httplib::Server server;
    server.Get("/(.*)", [&](const httplib::Request& request, httplib::Response& response) {
        response.status = 404;
        const std::lock_guard lock(mutex);
        path = request.path;
        asked.notify_all();
    });
    const loopback::Serving serving(server);
    options_.contentServer = serving.url("http", "");
    options_.screenshotFolder = folder_ + "/shots";
    options_.seconds = 0.5F;
    ASSERT_EQ(runDesktop(options_), 0);
    std::unique_lock lock(mutex);
    ASSERT_TRUE(asked.wait_for(lock, std::chrono::seconds(10), [&] { return !path.empty(); }));
    EXPECT_EQ(path, "/more/list.json");
}

TEST_F(DesktopRun, WithoutADisplaySaysSoAndNamesTheScreenshotRun) {
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("WAYLAND_DISPLAY");
    setenv("DISPLAY", ":4095", 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runDesktop(options_), 1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no display"), std::string::npos) << said;
    EXPECT_NE(said.find("--screenshot"), std::string::npos) << said;
}

// A second game on a writable folder in use would undo the first one's records at its next
// save: it says which folder is taken and ends at once.
TEST_F(DesktopRun, ASecondGameOnTheSameFolderSaysSoAndEnds) {
    const FolderLock firstGame(options_.writableFolder);
    ASSERT_TRUE(firstGame.held());
    options_.screenshotFolder = folder_ + "/shots";
    options_.seconds = 0.5F;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runDesktop(options_), 1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(options_.writableFolder), std::string::npos) << said;
    EXPECT_NE(said.find("in use"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(folder_ + "/shots"));
    EXPECT_FALSE(fs::exists(options_.writableFolder + engine2d::UserDefault::kFileName));
}

}  // namespace
}  // namespace gridora::desktop
