#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine2d/base/RefPtr.h"
#include "engine2d/media/NullAudioEngine.h"
#include "engine2d/render/Renderer.h"
#include "engine2d/testing/Driver.h"
#include "engine2d/testing/TempFolder.h"
#include "gridora/app/app_manager.h"
#include "gridora/app/game_application.h"
#include "gridora/testing/recording_host.h"

namespace gridora::testing {

// The engine's process-wide objects as a test, a fuzz target or a benchmark needs them, made of
// real parts: the headless director on a virtual clock, the null audio engine that records,
// file utilities on a resource folder and a writable folder of the world's own (settings in
// SQLite there), the recording host, and an application manager or the launched game. One
// world at a time; it ends them in one fixed order, so that nothing outlives what it uses.
class TestWorld {
public:
    // Each member has an initialiser, so that designated initialisers may leave any out.
    struct Options {
        // The resource root: the real assets for tests that need the real art, or, when
        // empty, a fresh folder of the world's own. Then the folders under it that are searched
        // after it, as launch sets them.
        std::string assetsRoot{};
        std::vector<std::string> searchPaths{};
        // What the director draws with; the null renderer when empty (and only then is it the
        // driver's renderer()).
        std::unique_ptr<engine2d::Renderer> renderer{};
        // A manager of the world's own at once (see startManager()).
        bool manager = false;
    };

    TestWorld();
    explicit TestWorld(Options options);
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    engine2d::testing::Driver& driver() const { return *driver_; }
    // Valid until the game application ends it.
    engine2d::NullAudioEngine& audio() const { return *audio_; }
    host::RecordingHost& host() const { return *host_; }
    // The world's folder, holding the resource folder and the writable folder.
    const std::filesystem::path& root() const { return folder_.path(); }
    const std::filesystem::path& resources() const { return resources_; }
    const std::filesystem::path& writable() const { return writable_; }

    // A launch of the manager alone: a new one made with AppManager::create(), the server
    // values read afresh.
    AppManager& startManager();
    // Process end for the manager: it goes and the settings store is closed, to be reopened
    // from its file.
    void stopManager();
    // The world's own manager, null when there is none; a test may drop it at any moment.
    engine2d::RefPtr<AppManager>& manager() { return manager_; }

    // The whole game: the application made, launched and its first frame run; false when the
    // launch failed.
    bool launch();
    // Process end and the next start of the game in the same folders (the settings and the
    // save file stay), on the null renderer; false when the launch failed. The driver, the
    // director and the audio engine are new ones; the host and its record of calls stay.
    bool relaunch();
    GameApplication& application() const { return *application_; }

private:
    void startProcess(std::unique_ptr<engine2d::Renderer> renderer);
    void endProcess();

    engine2d::testing::TempFolder folder_;
    std::filesystem::path resources_;
    std::filesystem::path writable_;
    std::string assetsRoot_;
    std::vector<std::string> searchPaths_;
    std::unique_ptr<engine2d::testing::Driver> driver_;
    engine2d::NullAudioEngine* audio_ = nullptr;
    std::shared_ptr<host::RecordingHost> host_ = std::make_shared<host::RecordingHost>();
    engine2d::RefPtr<AppManager> manager_;
    std::unique_ptr<GameApplication> application_;
};

}  // namespace gridora::testing
