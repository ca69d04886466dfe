/*
 * Runs a program as a forked child with its standard output on a pipe, and later ends and reaps
 * it. The constructor keeps the child's id and the pipe's read end; awaitLine reads that pipe
 * once, then hands it to the drain_ thread, which closes it. A pid_ above zero stands for a child
 * not yet reaped, and signals go out only while it holds.
 */
#include "apps/gateway/testing/server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

namespace gridora::gateway::testing {

ServerProcess::ServerProcess(const std::vector<std::string>& args) {
    int fds[2];
    if (args.empty() || pipe2(fds, O_CLOEXEC) != 0) {
        return;
    }
    // Built before the fork, because the child of a program with several threads must not allocate
    // memory before exec. The pointers borrow from args.
    std::vector<const char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that died before prctl took effect would never trigger the death signal, so the
        // child checks and leaves by itself.
        if (getppid() != parent) {
            _exit(1);
        }
        // The copy made by dup2 lacks the close-on-exec flag, so it alone survives into the
        // program.
        dup2(fds[1], STDOUT_FILENO);
        execvp(argv[0], const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return;
    }
    pid_ = pid;
    output_ = fds[0];
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) {
        // A paused child would keep SIGTERM pending and waitpid would block, so it is continued
        // first. The drain is joined after the reap because it reads until the pipe has no writer
        // left.
        signal(SIGCONT);
        signal(SIGTERM);
        reap();
    }
    if (drain_.joinable()) {
        drain_.join();
    } else if (output_ >= 0) {
        close(output_);
    }
}

std::optional<std::string> ServerProcess::awaitLine(std::string_view text,
                                                    std::chrono::milliseconds bound) {
    if (output_ < 0 || drain_.joinable()) {
        return std::nullopt;
    }
    const auto deadline = std::chrono::steady_clock::now() + bound;
    std::string said;
    std::optional<std::string> line;
    std::array<char, 4096> buffer{};
    while (!line) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{output_, POLLIN, 0};
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        const ssize_t got = read(output_, buffer.data(), buffer.size());
        if (got <= 0) {
            break;
        }
        said.append(buffer.data(), static_cast<std::size_t>(got));
        // A read may end in the middle of a line; the unfinished piece stays in said until a later
        // read completes it.
        for (auto end = said.find('\n'); end != std::string::npos && !line; end = said.find('\n')) {
            std::string next = said.substr(0, end);
            said.erase(0, end + 1);
            if (next.find(text) != std::string::npos) {
                line = std::move(next);
            }
        }
    }
    drain_ = std::thread([fd = output_] {
        std::array<char, 4096> rest{};
        while (read(fd, rest.data(), rest.size()) > 0) {
        }
        close(fd);
    });
    return line;
}

void ServerProcess::kill() {
    if (pid_ > 0) {
        signal(SIGKILL);
        reap();
    }
}

void ServerProcess::pause() {
    signal(SIGSTOP);
}

void ServerProcess::resume() {
    signal(SIGCONT);
}

void ServerProcess::signal(int number) const {
    // After reap() pid_ is -1, which the system call takes as every process it may signal.
    if (pid_ > 0) {
        ::kill(pid_, number);
    }
}

void ServerProcess::reap() {
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

}  // namespace gridora::gateway::testing
