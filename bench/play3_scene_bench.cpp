// CPU per frame of the noughts-and-crosses scene during single-player games, on the null
// renderer and on SDL's software renderer. The player never moves: each move times out, the
// computer answers, and a lost run is retried at once, so every frame belongs to a game with
// its clocks, gauges, digits, warnings and effects running.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine2d/render/sdl/SdlOffscreenRenderer.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/testing/Driver.h"
#include "gridora/app/app_manager.h"
#include "gridora/play/game_data.h"
#include "gridora/play/p3_omok_ai_thread.h"
#include "gridora/play/play3_scene.h"
#include "gridora/testing/test_world.h"

namespace {

using namespace gridora;

// The real art, drawn by SDL's software renderer or by the null renderer.
testing::TestWorld::Options worldOptions(bool softwareRenderer) {
    testing::TestWorld::Options options{.assetsRoot = GRIDORA_ASSETS_DIR,
                                        .searchPaths = {"gfx/game/small", "gfx/game/en"}};
    if (softwareRenderer) {
        options.renderer = std::make_unique<engine2d::SdlOffscreenRenderer>(480, 800);
    }
    return options;
}

class SceneRun {
public:
    explicit SceneRun(bool softwareRenderer) : world_(worldOptions(softwareRenderer)) {
        P3_OmokAiThread::setThinkDelayScale(0);
        AppManager::sharedAppManager()->playSettings.firstMove = true;
        Play3Scene::m_gamemode = 0;
        world_.driver().runWithScene(Play3Scene::scene());
        for (const auto& child : world_.driver().director().getRunningScene()->getChildren()) {
            if (auto* layer = dynamic_cast<Play3Scene*>(child.get())) {
                scene_ = layer;
            }
        }
    }

    bool finished() const { return scene_->getGameData()->state == kStateResultShown; }
    void retry() { scene_->resetRun(); }
    void frame() { world_.driver().frame(); }

private:
    testing::TestWorld world_;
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
