// CPU per frame of the noughts-and-crosses scene during single-player games, on the null
// renderer and on SDL's software renderer. The player never moves: each move times out, the
// computer answers, and a lost run is retried at once, so every frame belongs to a game with
// its clocks, gauges, digits, warnings and effects running.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine2d/media/NullAudioEngine.h"
#include "engine2d/media/Texture.h"
#include "engine2d/platform/FileUtils.h"
#include "engine2d/platform/UserDefault.h"
#include "engine2d/render/sdl/SdlOffscreenRenderer.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/testing/Driver.h"
#include "gridora/app/app_manager.h"
#include "gridora/host/host_bridge.h"
#include "gridora/play/game_data.h"
#include "gridora/play/p3_omok_ai_thread.h"
#include "gridora/play/play3_scene.h"
#include "gridora/server/var_list.h"
#include "gridora/testing/recording_host.h"

namespace {

using namespace gridora;

class SceneRun {
public:
    explicit SceneRun(bool softwareRenderer) {
        std::string pattern = (std::filesystem::temp_directory_path() / "p3bench.XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            folder_ = pattern;
        }
        engine2d::FileUtils* files = engine2d::FileUtils::getInstance();
        files->setDefaultResourceRootPath(GRIDORA_ASSETS_DIR);
        files->setSearchPaths({"gfx/game/small", "gfx/game/en"});
        files->setWritablePath(folder_ + "/");
        engine2d::AudioEngine::setInstance(std::make_unique<engine2d::NullAudioEngine>());
        host::installBackend(std::make_shared<host::RecordingHost>());
        P3_OmokAiThread::setThinkDelayScale(0);
        driver_ = std::make_unique<engine2d::testing::Driver>();
        if (softwareRenderer) {
            driver_->director().setRenderer(
                std::make_unique<engine2d::SdlOffscreenRenderer>(480, 800));
        }
        AppManager::sharedAppManager()->playSettings.firstMove = true;
        Play3Scene::m_gamemode = 0;
        driver_->runWithScene(Play3Scene::scene());
        for (const auto& child : driver_->director().getRunningScene()->getChildren()) {
            if (auto* layer = dynamic_cast<Play3Scene*>(child.get())) {
                scene_ = layer;
            }
        }
    }

    ~SceneRun() {
        engine2d::TextureCache::getInstance()->removeAllTextures();
        driver_->director().end();
        driver_->frame();
        AppManager::restartSharedAppManager();
        driver_.reset();
        engine2d::UserDefault::destroyInstance();
        engine2d::AudioEngine::end();
        engine2d::FileUtils::destroyInstance();
        VarList::purgeSharedVarLIst();
        host::installBackend(nullptr);
        std::filesystem::remove_all(folder_);
    }

    SceneRun(const SceneRun&) = delete;
    SceneRun& operator=(const SceneRun&) = delete;

    bool finished() const { return scene_->getGameData()->state == kStateResultShown; }
    void retry() { scene_->resetRun(); }
    void frame() { driver_->frame(); }

private:
    std::string folder_;
    std::unique_ptr<engine2d::testing::Driver> driver_;
    Play3Scene* scene_ = nullptr;
};

void runFrames(benchmark::State& state, bool softwareRenderer) {
    SceneRun run(softwareRenderer);
    for (auto _ : state) {
        run.frame();
        if (run.finished()) {
            state.PauseTiming();
            run.retry();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Play3FrameNullRenderer(benchmark::State& state) {
    runFrames(state, false);
}
BENCHMARK(BM_Play3FrameNullRenderer)->Unit(benchmark::kMicrosecond)->Iterations(6000);

void BM_Play3FrameSoftwareRenderer(benchmark::State& state) {
    runFrames(state, true);
}
BENCHMARK(BM_Play3FrameSoftwareRenderer)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
