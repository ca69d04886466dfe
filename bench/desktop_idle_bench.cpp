// What the desktop game costs while nobody plays, measured on the real process: it starts in a
// window on the software renderer with a fresh writable folder, and once the scripted input has
// brought it to the screen in question, the CPU time of the whole process (all its threads) and
// the frames it presents are counted over 10 s. Needs a display; on a machine without one, run
// it under xvfb-run -a.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "bench/desktop_game_process.h"
#include "engine2d/testing/TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;
using gridora::bench::GameProcess;

constexpr double kMeasuredSeconds = 10;

// User and system time of every thread of the process so far, in seconds.
double processCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command name, which may hold spaces itself: state is the first,
    // user time the twelfth and system time the thirteenth.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::vector<std::string> values(13);
    for (std::string& value : values) {
        fields >> value;
    }
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (std::stod(values[11]) + std::stod(values[12])) / ticks;
}

// Counts the bytes the game writes for its frames until `until`.
long long countFramesUntil(const GameProcess& game, Clock::time_point until) {
    long long frames = 0;
    char buffer[256];
    for (auto now = Clock::now(); now < until; now = Clock::now()) {
        pollfd fd{game.frames, POLLIN, 0};
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
        if (poll(&fd, 1, static_cast<int>(left)) > 0) {
            const ssize_t got = read(game.frames, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            frames += got;
        }
    }
    return frames;
}

// The game brought to a screen by `script` within `settle` seconds of its first frame, then
// measured.
void measure(benchmark::State& state, const std::vector<std::string>& script, double settle) {
    if (!gridora::bench::hasDisplay()) {
        state.SkipWithError("no display: run under xvfb-run -a");
        return;
    }
    for (auto _ : state) {
        const engine2d::testing::TempFolder writable;
        std::vector<std::string> options{"--renderer", "software"};
        options.insert(options.end(), script.begin(), script.end());
        GameProcess game = gridora::bench::spawnGame(writable, options, true);
        if (game.pid == 0 || !gridora::bench::waitReady(game)) {
            state.SkipWithError("the game did not start");
            break;
        }
        const auto settled =
            Clock::now() + std::chrono::duration<double>(settle + gridora::bench::kTitleAfter);
        countFramesUntil(game, std::chrono::time_point_cast<Clock::duration>(settled));
        const auto start = Clock::now();
        const double cpuBefore = processCpuSeconds(game.pid);
        const long long frames =
            countFramesUntil(game, start + std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::duration<double>(kMeasuredSeconds)));
        const double cpu = processCpuSeconds(game.pid) - cpuBefore;
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        gridora::bench::endGame(game, true);
        state.SetIterationTime(seconds);
        state.counters["cpu_percent_of_a_core"] = 100 * cpu / seconds;
        state.counters["frames_per_second"] = static_cast<double>(frames) / seconds;
    }
}

// Design points of the board's cells, row 0 at the bottom, of the pause button, and of the
// title's buttons: noughts and crosses against the computer, two players, and the board choice's
// noughts and crosses.
constexpr float kCellX[] = {85, 240, 395};
constexpr float kCellY[] = {207, 362, 517};
const std::string kPauseButton = "440,650";
const std::string kTitleSingle3 = "160,556";
const std::string kTitleTwoPlayers = "368,195";
const std::string kChoice3 = "150,195";

// A tap `time` seconds after the title has come.
std::string tapAt(double time, const std::string& point) {
    return std::to_string(time + gridora::bench::kTitleAfter) + ":" + point;
}

std::string tapCell(float time, int row, int column) {
    return std::to_string(time + gridora::bench::kTitleAfter) + ":" +
           std::to_string(kCellX[column]) + "," + std::to_string(kCellY[row]);
}

// From the title to a two-player game of noughts and crosses; its first move may come 3 s
// after the title.
std::vector<std::string> twoPlayersFromTheTitle() {
    return {"--tap", tapAt(0.5, kTitleTwoPlayers), "--tap", tapAt(1, kChoice3)};
}

// The title, which the game comes to after the logo, with nobody touching it.
void BM_StillTitle(benchmark::State& state) {
    measure(state, {}, 3);
}
BENCHMARK(BM_StillTitle)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// Against the computer, paused on the player's first move: the pause overlay over a board that
// waits.
void BM_StillPausedGame(benchmark::State& state) {
    measure(state, {"--tap", tapAt(0.5, kTitleSingle3), "--tap", tapAt(4, kPauseButton)}, 6);
}
BENCHMARK(BM_StillPausedGame)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// Two players, the first completing the bottom row: the result screen, whose sign pulses for
// ever.
void BM_ResultScreen(benchmark::State& state) {
    const int moves[][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}};
    std::vector<std::string> script = twoPlayersFromTheTitle();
    float time = 3.5F;
    for (const auto& [row, column] : moves) {
        script.insert(script.end(), {"--tap", tapCell(time, row, column)});
        time += 0.5F;
    }
    measure(state, script, 11);
}
BENCHMARK(BM_ResultScreen)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// Two players, the first to move thinking: the move clock runs (15 s a move) and its bar
// shrinks.
void BM_ClockRunning(benchmark::State& state) {
    measure(state, twoPlayersFromTheTitle(), 4);
}
BENCHMARK(BM_ClockRunning)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
