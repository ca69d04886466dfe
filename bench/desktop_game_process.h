#pragma once

// The desktop game as a child process, for the benchmarks that measure the real program: each
// run in a fresh writable folder, so that every start is a first start on a new machine, in a
// window on the display the benchmark has (run them under xvfb-run -a without one).

#include <fcntl.h>
#include <poll.h>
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

namespace gridora::bench {

// A first start outside Korea and Europe shows the logo for three seconds and slides to the
// title: scripted input meant for the title comes this much later.
inline constexpr double kTitleAfter = 3.6;

struct GameProcess {
    pid_t pid = 0;
    int ready = -1;   // read end of the game's "ready" line
    int frames = -1;  // read end of its byte per frame presented, when asked for
};

inline bool hasDisplay() {
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

// Starts the game with `options` after the device, the writable folder and the signals'
// descriptors. The device is told so that no consent question comes first.
inline GameProcess spawnGame(const engine2d::testing::TempFolder& writable,
                             const std::vector<std::string>& options, bool countFrames = false) {
    constexpr int kReadyFd = 3;
    constexpr int kFramesFd = 4;
    std::vector<std::string> args{GRIDORA_DESKTOP_BINARY,
                                  "--language",
                                  "en",
                                  "--country",
                                  "US",
                                  "--writable",
                                  writable.path().string(),
                                  "--ready-fd",
                                  std::to_string(kReadyFd)};
    if (countFrames) {
        args.insert(args.end(), {"--frames-fd", std::to_string(kFramesFd)});
    }
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    // Close-on-exec, so the child keeps only the copies on its own descriptors.
    int ready[2];
    int frames[2] = {-1, -1};
    if (pipe2(ready, O_CLOEXEC) != 0 || (countFrames && pipe2(frames, O_CLOEXEC) != 0)) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], kReadyFd);
    if (countFrames) {
        posix_spawn_file_actions_adddup2(&actions, frames[1], kFramesFd);
    }
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    GameProcess game;
    if (posix_spawn(&game.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        game.pid = 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(ready[1]);
    game.ready = ready[0];
    if (countFrames) {
        close(frames[1]);
        game.frames = frames[0];
    }
    return game;
}

// True once the game has presented its first frame.
inline bool waitReady(GameProcess& game) {
    char line[16];
    const bool ready = read(game.ready, line, sizeof line) > 0;
    close(game.ready);
    game.ready = -1;
    return ready;
}

// Ends the game as closing its window would (or waits for it to end by itself) and returns its
// resource use.
inline rusage endGame(GameProcess& game, bool ask) {
    if (ask) {
        kill(game.pid, SIGTERM);
    }
    int status = 0;
    rusage usage{};
    wait4(game.pid, &status, 0, &usage);
    if (game.frames >= 0) {
        close(game.frames);
        game.frames = -1;
    }
    return usage;
}

}  // namespace gridora::bench
