// Start-up of the desktop game, measured on the real process: from spawning it to its first
// frame presented in a window on the software renderer, and its peak resident memory once it
// has played one whole game. Needs a display; on a machine without one, run it under
// xvfb-run -a.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine2d/testing/TempFolder.h"

extern char** environ;

namespace {

using engine2d::testing::TempFolder;

constexpr int kReadyFd = 3;
// Long enough for the first game and its result screen.
constexpr double kGameSeconds = 12;

struct Child {
    pid_t pid = 0;
    int ready = -1;  // read end of the child's ready signal
};

bool hasDisplay() {
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

// Each run in a fresh writable folder, so that every start is a first start on a new machine.
Child spawnGame(const TempFolder& writable, const std::vector<std::string>& extra) {
    std::vector<std::string> args{
        GRIDORA_DESKTOP_BINARY,   "--software", "--language", "en", "--writable",
        writable.path().string(), "--ready-fd", "3"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    // Close-on-exec, so the child keeps only the copy on kReadyFd.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], kReadyFd);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    Child child;
    if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        child.pid = 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    child.ready = fds[0];
    return child;
}

bool waitReady(const Child& child) {
    char line[16];
    const bool ready = read(child.ready, line, sizeof line) > 0;
    close(child.ready);
    return ready;
}

// Ends the child as closing its window would and returns its resource use.
rusage endChild(const Child& child, bool ask) {
    if (ask) {
        kill(child.pid, SIGTERM);
    }
    int status = 0;
    rusage usage{};
    wait4(child.pid, &status, 0, &usage);
    return usage;
}

void BM_StartToFirstFrame(benchmark::State& state) {
    if (!hasDisplay()) {
        state.SkipWithError("no display: run under xvfb-run -a");
        return;
    }
    for (auto _ : state) {
        const TempFolder writable;
        const auto start = std::chrono::steady_clock::now();
        const Child child = spawnGame(writable, {});
        if (child.pid == 0 || !waitReady(child)) {
            state.SkipWithError("the game did not start");
            break;
        }
        const auto ready = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(ready - start).count());
        endChild(child, true);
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
    std::vector<std::string> args{"--tap", "0.5:160,556"};
    for (int k = 0; k < 32; ++k) {
        const auto& [row, column] = kOrder[k % 9];
        args.emplace_back("--tap");
        args.push_back(std::to_string(3.0 + 0.25 * k) + ":" + std::to_string(kXs[column]) + "," +
                       std::to_string(kYs[row]));
    }
    args.insert(args.end(), {"--quit-after", std::to_string(kGameSeconds)});
    return args;
}

void BM_PeakMemoryAfterOneGame(benchmark::State& state) {
    if (!hasDisplay()) {
        state.SkipWithError("no display: run under xvfb-run -a");
        return;
    }
    for (auto _ : state) {
        const TempFolder writable;
        const Child child = spawnGame(writable, oneGameScript());
        if (child.pid == 0 || !waitReady(child)) {
            state.SkipWithError("the game did not start");
            break;
        }
        const rusage usage = endChild(child, false);
        state.SetIterationTime(kGameSeconds);
        state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
}
BENCHMARK(BM_PeakMemoryAfterOneGame)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
