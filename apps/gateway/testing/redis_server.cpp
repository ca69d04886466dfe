#include "apps/gateway/testing/redis_server.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

namespace gridora::gateway::testing {

namespace {

constexpr int kAttempts = 5;
constexpr std::string_view kReadyLine = "Ready to accept connections";

// A port the system has just handed out and taken back; another program may take it before
// the server does, so a failed start tries again.
int freeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return 0;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

// Starts the server with its standard output on a pipe; the pid, or -1.
pid_t spawn(const std::filesystem::path& folder, int port, const std::string& password,
            int& output) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return -1;
    }
    const std::string portText = std::to_string(port);
    const std::string dir = folder.string();
    std::vector<const char*> argv = {"redis-server",
                                     "--port",
                                     portText.c_str(),
                                     "--bind",
                                     "127.0.0.1",
                                     "--save",
                                     "",
                                     "--appendonly",
                                     "no",
                                     "--dir",
                                     dir.c_str(),
                                     "--daemonize",
                                     "no",
                                     "--logfile",
                                     "",
                                     "--requirepass",
                                     password.c_str(),
                                     nullptr};
    if (password.empty()) {
        argv.erase(argv.end() - 3, argv.end() - 1);
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(1);
        }
        dup2(fds[1], STDOUT_FILENO);
        execvp(argv[0], const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return -1;
    }
    output = fds[0];
    return pid;
}

// Reads the log until the server says it is ready; false when it ended first.
bool awaitReady(int output) {
    std::string log;
    std::array<char, 4096> buffer{};
    while (true) {
        const ssize_t got = read(output, buffer.data(), buffer.size());
        if (got <= 0) {
            return false;
        }
        log.append(buffer.data(), static_cast<std::size_t>(got));
        if (log.find(kReadyLine) != std::string::npos) {
            return true;
        }
    }
}

}  // namespace

std::unique_ptr<RedisServer> RedisServer::start(const std::filesystem::path& folder,
                                                const std::string& password) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int port = freeLoopbackPort();
        int output = -1;
        const pid_t pid = port > 0 ? spawn(folder, port, password, output) : -1;
        if (pid < 0) {
            continue;
        }
        if (awaitReady(output)) {
            return std::unique_ptr<RedisServer>(
                new RedisServer(pid, output, RedisAddress{"127.0.0.1", port, "", password}));
        }
        close(output);
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return nullptr;
}

RedisServer::RedisServer(pid_t pid, int output, RedisAddress address)
    : pid_(pid), address_(std::move(address)), drain_([output] {
          std::array<char, 4096> buffer{};
          while (read(output, buffer.data(), buffer.size()) > 0) {
          }
          close(output);
      }) {}

RedisServer::~RedisServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        reap();
    }
    drain_.join();
}

void RedisServer::kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        reap();
    }
}

void RedisServer::pause() {
    if (pid_ > 0) {
        ::kill(pid_, SIGSTOP);
    }
}

void RedisServer::resume() {
    if (pid_ > 0) {
        ::kill(pid_, SIGCONT);
    }
}

void RedisServer::reap() {
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

}  // namespace gridora::gateway::testing
