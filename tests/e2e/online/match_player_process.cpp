#include "tests/e2e/online/match_player_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "gridora/util/json_text.h"

extern char** environ;

namespace gridora::e2e {

namespace {

constexpr int kAnswerBoundMs = 60000;

}  // namespace

MatchPlayerProcess::MatchPlayerProcess(int port, const std::string& profileId,
                                       const std::string& name, const std::string& inviteName) {
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const std::string portText = std::to_string(port);
    std::vector<char*> argv = {
        const_cast<char*>(GRIDORA_FIVE_MATCH_PLAYER), const_cast<char*>(portText.c_str()),
        const_cast<char*>(profileId.c_str()), const_cast<char*>(name.c_str())};
    if (!inviteName.empty()) {
        argv.push_back(const_cast<char*>(inviteName.c_str()));
    }
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, GRIDORA_FIVE_MATCH_PLAYER, &actions, nullptr, argv.data(), environ) !=
        0) {
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
}

MatchPlayerProcess::~MatchPlayerProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    close(input_);
    close(output_);
}

std::string MatchPlayerProcess::ask(const std::string& command) {
    const std::string line = command + "\n";
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = write(input_, line.data() + written, line.size() - written);
        if (n <= 0) {
            return {};
        }
        written += static_cast<std::size_t>(n);
    }
    return readLine().value_or("");
}

std::optional<std::string> MatchPlayerProcess::readLine() {
    while (true) {
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        pollfd readable{output_, POLLIN, 0};
        if (poll(&readable, 1, kAnswerBoundMs) <= 0) {
            return std::nullopt;
        }
        char buffer[4096];
        const ssize_t got = read(output_, buffer, sizeof buffer);
        if (got <= 0) {
            return std::nullopt;
        }
        pending_.append(buffer, static_cast<std::size_t>(got));
    }
}

Json::Value MatchPlayerProcess::status() {
    Json::Value value;
    json::parse(ask("status"), value);
    return value;
}

bool MatchPlayerProcess::quit() {
    const bool said = ask("quit") == "bye";
    if (pid_ > 0) {
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    return said;
}

}  // namespace gridora::e2e
