// CPU per frame of the five-in-a-row scene during a game of two players with 200 stones shown,
// on the null renderer and on SDL's software renderer. Crosses go on the cells with
// (row + 2 column) mod 5 in {0, 1, 2} and noughts on the others, which leaves every line of
// five with two stones of one colour at least: the game never ends, the clocks run, the
// side to move times out now and then and its warning plays.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine2d/render/sdl/SdlOffscreenRenderer.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/testing/Driver.h"
#include "gridora/app/app_manager.h"
#include "gridora/play/game_data.h"
#include "gridora/play/play_scene.h"
#include "gridora/testing/test_world.h"

namespace {

using namespace gridora;

constexpr int kStonesShown = 200;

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
        AppManager::sharedAppManager()->playSettings.firstMove = true;
        PlayScene::m_gamemode = 1;
        driver().runWithScene(PlayScene::scene());
        for (const auto& child : driver().director().getRunningScene()->getChildren()) {
            if (auto* layer = dynamic_cast<PlayScene*>(child.get())) {
                scene_ = layer;
            }
        }
        while (game().state != kStatePlaying) {
            driver().frame();
        }
        placeStones();
    }

    bool ready() const { return scene_ != nullptr && game().moveCount == kStonesShown; }
    void frame() { driver().frame(); }

private:
    engine2d::testing::Driver& driver() const { return world_.driver(); }
    GameData& game() const { return *scene_->getGameData(); }

    void placeStones() {
        std::vector<BoardCell> crosses;
        std::vector<BoardCell> noughts;
        for (int row = 0; row < 15; ++row) {
            for (int column = 0; column < 15; ++column) {
                ((row + 2 * column) % 5 < 3 ? crosses : noughts).push_back({row, column});
            }
        }
        std::size_t nextCross = 0;
        std::size_t nextNought = 0;
        while (game().moveCount < kStonesShown && game().state == kStatePlaying) {
            const bool crossToMove = game().turn == kStoneFirst;
            std::size_t& next = crossToMove ? nextCross : nextNought;
            const std::vector<BoardCell>& cells = crossToMove ? crosses : noughts;
            if (next < cells.size()) {
                tap(scene_->cellOnScreen(cells[next++]));
                tap(*scene_->placeButtonOnScreen());
            } else {
                // The noughts are all down: that side lets its clock run out.
                driver().frame(kOmokMoveTime - 0.05F);
            }
            // Through the placing animation.
            for (int i = 0; i < 15; ++i) {
                driver().frame();
            }
        }
    }

    void tap(const engine2d::Vec2& point) const { driver().tap(point.x, point.y); }

    testing::TestWorld world_;
    PlayScene* scene_ = nullptr;
};

void runFrames(benchmark::State& state, bool softwareRenderer) {
    SceneRun run(softwareRenderer);
    if (!run.ready()) {
        state.SkipWithError("the game did not reach 200 stones");
        return;
    }
    for (auto _ : state) {
        run.frame();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FiveFrameNullRenderer(benchmark::State& state) {
    runFrames(state, false);
}
BENCHMARK(BM_FiveFrameNullRenderer)->Unit(benchmark::kMicrosecond)->Iterations(6000);

void BM_FiveFrameSoftwareRenderer(benchmark::State& state) {
    runFrames(state, true);
}
BENCHMARK(BM_FiveFrameSoftwareRenderer)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
