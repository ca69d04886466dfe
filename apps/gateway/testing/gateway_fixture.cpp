#include "apps/gateway/testing/gateway_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <fstream>

#include "apps/gateway/server/session_token.h"

namespace gridora::gateway::testing {

namespace {

constexpr std::string_view kListening = "listening ";
constexpr int kStartBoundMs = 20000;

std::string firstLine(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The port of the "listening HOST:PORT" line the program prints once it is up; 0 when it ended
// or said nothing in time.
int awaitListening(int output) {
    std::string said;
    std::array<char, 512> buffer{};
    while (said.find('\n') == std::string::npos) {
        pollfd readable{output, POLLIN, 0};
        if (poll(&readable, 1, kStartBoundMs) <= 0) {
            return 0;
        }
        const ssize_t got = read(output, buffer.data(), buffer.size());
        if (got <= 0) {
            return 0;
        }
        said.append(buffer.data(), static_cast<std::size_t>(got));
    }
    const auto colon = said.rfind(':', said.find('\n'));
    if (!said.starts_with(kListening) || colon == std::string::npos) {
        return 0;
    }
    int port = 0;
    std::from_chars(said.data() + colon + 1, said.data() + said.find('\n'), port);
    return port;
}

}  // namespace

GatewaySettings developmentSettings(const DevelopmentFiles& files, const RedisAddress& redis) {
    GatewaySettings settings;
    settings.certificateFile = files.certificate.string();
    settings.keyFile = files.key.string();
    settings.secret = firstLine(files.secret);
    settings.redis = redis;
    return settings;
}

std::unique_ptr<GatewayProcess> GatewayProcess::start(const DevelopmentFiles& files,
                                                      const RedisAddress& redis,
                                                      std::vector<std::string> extraArgs) {
    std::vector<std::string> args = {GRIDORA_GATEWAY_BINARY,
                                     "--cert",
                                     files.certificate.string(),
                                     "--key",
                                     files.key.string(),
                                     "--secret-file",
                                     files.secret.string(),
                                     "--redis",
                                     redis.text()};
    if (!redis.password.empty()) {
        args.insert(args.end(), {"--redis-password-file", files.redisPassword.string()});
    }
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::unique_ptr<GatewayProcess> process(new GatewayProcess(std::move(args)));
    if (!process->launch(0)) {
        return nullptr;
    }
    return process;
}

bool GatewayProcess::launch(int port) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    std::vector<std::string> args = args_;
    args.insert(args.end(), {"--listen", "127.0.0.1:" + std::to_string(port)});
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(1);
        }
        dup2(fds[1], STDOUT_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return false;
    }
    pid_ = pid;
    port_ = awaitListening(fds[0]);
    if (drain_.joinable()) {
        drain_.join();
    }
    const int output = fds[0];
    drain_ = std::thread([output] {
        std::array<char, 512> buffer{};
        while (read(output, buffer.data(), buffer.size()) > 0) {
        }
        close(output);
    });
    if (port_ == 0) {
        kill();
        return false;
    }
    return true;
}

GatewayProcess::~GatewayProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGCONT);
        ::kill(pid_, SIGTERM);
        reap();
    }
    if (drain_.joinable()) {
        drain_.join();
    }
}

void GatewayProcess::kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        reap();
    }
}

bool GatewayProcess::restart() {
    const int port = port_;
    return launch(port) && port_ == port;
}

void GatewayProcess::pause() {
    if (pid_ > 0) {
        ::kill(pid_, SIGSTOP);
    }
}

void GatewayProcess::resume() {
    if (pid_ > 0) {
        ::kill(pid_, SIGCONT);
    }
}

void GatewayProcess::reap() {
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

}  // namespace gridora::gateway::testing
