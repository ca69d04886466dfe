#include "tests/apps/desktop/game_service/peer_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <vector>

extern char** environ;

namespace gridora::desktop::game_service::testing {

PeerProcess::PeerProcess(int port, const std::string& profileId, const std::string& name,
                         int lostAfterBeats) {
    int in[2];
    int out[2];
    // Close-on-exec, so that no other child holds these pipes open.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const std::string portText = std::to_string(port);
    const std::string beats = std::to_string(lostAfterBeats);
    std::vector<char*> argv = {const_cast<char*>(GRIDORA_GAME_SERVICE_PEER),
                               const_cast<char*>(portText.c_str()),
                               const_cast<char*>(profileId.c_str()),
                               const_cast<char*>(name.c_str()),
                               const_cast<char*>(beats.c_str()),
                               nullptr};
    if (posix_spawn(&pid_, GRIDORA_GAME_SERVICE_PEER, &actions, nullptr, argv.data(), environ) !=
        0) {
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    reader_ = std::thread([this, fd = out[0]] { readOutput(fd); });
}

PeerProcess::~PeerProcess() {
    kill();
    if (input_ >= 0) {
        close(input_);
    }
    reader_.join();
}

void PeerProcess::send(const std::string& line) {
    const std::string text = line + "\n";
    std::size_t written = 0;
    while (input_ >= 0 && written < text.size()) {
        const ssize_t n = write(input_, text.data() + written, text.size() - written);
        if (n <= 0) {
            return;
        }
        written += static_cast<std::size_t>(n);
    }
}

bool PeerProcess::beat() {
    send("beat");
    return awaitLine(beatsSeen_, beaten_);
}

bool PeerProcess::quit() {
    send("quit");
    const bool said = awaitLine(byesSeen_, byes_);
    if (pid_ > 0) {
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    return said;
}

void PeerProcess::kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

bool PeerProcess::awaitLine(std::size_t& seen, const std::size_t& count) {
    std::unique_lock lock(mutex_);
    const bool arrived = changed_.wait_for(lock, kPatience, [&] { return count > seen; });
    seen += arrived ? 1 : 0;
    return arrived;
}

void PeerProcess::readOutput(int fd) {
    std::string pending;
    std::array<char, 4096> buffer{};
    while (true) {
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got <= 0) {
            break;
        }
        pending.append(buffer.data(), static_cast<std::size_t>(got));
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            constexpr std::string_view kAnswer = "answer ";
            if (line.starts_with(kAnswer)) {
                answers_.add(std::string_view(line).substr(kAnswer.size()));
                continue;
            }
            std::lock_guard lock(mutex_);
            beaten_ += line == "beaten" ? 1 : 0;
            byes_ += line == "bye" ? 1 : 0;
            changed_.notify_all();
        }
    }
    close(fd);
}

}  // namespace gridora::desktop::game_service::testing
