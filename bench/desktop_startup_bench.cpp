// Start-up of the desktop game, measured on the real process: from spawning it to its first
// frame presented in a window on the software renderer, and its peak resident memory once it
// has played one whole game. Needs a display; on a machine without one, run it under
// xvfb-run -a.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/desktop_game_process.h"
#include "engine2d/testing/TempFolder.h"

namespace {

using engine2d::testing::TempFolder;
using gridora::bench::GameProcess;

// Long enough for the first game and its result screen.
constexpr double kGameSeconds = 12 + gridora::bench::kTitleAfter;

void BM_StartToFirstFrame(benchmark::State& state) {
    if (!gridora::bench::hasDisplay()) {
        state.SkipWithError("no display: run under xvfb-run -a");
        return;
    }
    for (auto _ : state) {
        const TempFolder writable;
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::string> args{"--software"};
        GameProcess game = gridora::bench::spawnGame(writable, args);
        if (game.pid == 0 || !gridora::bench::waitReady(game)) {
            state.SkipWithError("the game did not start");
            break;
        }
        const auto ready = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(ready - start).count());
        gridora::bench::endGame(game, true);
    }
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Noughts and crosses from the title, then taps through the nine cells, a few a second, from
// the end of the start effect on: every tap on a free cell while the board is open is a move, so
// games run to their end one after the other. Cell centres in design points, row 0 at the bottom.
std::vector<std::string> oneGameScript() {
    constexpr float kXs[] = {85, 240, 395};
    constexpr float kYs[] = {207, 362, 517};
    constexpr int kOrder[][2] = {{1, 1}, {0, 0}, {2, 2}, {0, 2}, {2, 0},
                                 {0, 1}, {1, 0}, {1, 2}, {2, 1}};
    // Through the title's noughts-and-crosses button, on the software renderer.
    std::vector<std::string> args{"--software", "--tap",
                                  std::to_string(0.5 + gridora::bench::kTitleAfter) + ":160,556"};
    for (int k = 0; k < 32; ++k) {
        const auto& [row, column] = kOrder[k % 9];
        args.emplace_back("--tap");
        args.push_back(std::to_string(3.0 + gridora::bench::kTitleAfter + 0.25 * k) + ":" +
                       std::to_string(kXs[column]) + "," + std::to_string(kYs[row]));
    }
    args.insert(args.end(), {"--quit-after", std::to_string(kGameSeconds)});
    return args;
}

void BM_PeakMemoryAfterOneGame(benchmark::State& state) {
    if (!gridora::bench::hasDisplay()) {
        state.SkipWithError("no display: run under xvfb-run -a");
        return;
    }
    for (auto _ : state) {
        const TempFolder writable;
        GameProcess game = gridora::bench::spawnGame(writable, oneGameScript());
        if (game.pid == 0 || !gridora::bench::waitReady(game)) {
            state.SkipWithError("the game did not start");
            break;
        }
        const rusage usage = gridora::bench::endGame(game, false);
        state.SetIterationTime(kGameSeconds);
        state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
}
BENCHMARK(BM_PeakMemoryAfterOneGame)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
