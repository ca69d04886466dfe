/*
 * Launches a redis-server child and hands it out only once its output says that it accepts
 * connections. Each turn of start() picks a port, builds the command line, starts a ServerProcess
 * and waits for the ready line; a process that fails this is destroyed, and so stopped, before the
 * next turn. The returned object owns the process and keeps the address and password that clients
 * need.
 */
#include "apps/gateway/testing/redis_server.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string_view>
#include <vector>

namespace gridora::gateway::testing {

namespace {

constexpr int kAttempts = 5;
constexpr std::string_view kReadyLine = "Ready to accept connections";
constexpr std::chrono::seconds kStartBound{20};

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
    // The zeroed address asks for port 0, which lets the system choose one, and getsockname reads
    // the choice back. A failed call leaves 0, which start() takes as a lost attempt.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

std::vector<std::string> argumentsOf(const std::filesystem::path& folder, int port,
                                     const std::string& password) {
    // Without daemonizing, the server stays the direct child whose process id and output pipe
    // ServerProcess holds.
    std::vector<std::string> args = {"redis-server",
                                     "--port",
                                     std::to_string(port),
                                     "--bind",
                                     "127.0.0.1",
                                     "--save",
                                     "",
                                     "--appendonly",
                                     "no",
                                     "--dir",
                                     folder.string(),
                                     "--daemonize",
                                     "no",
                                     "--logfile",
                                     ""};
    if (!password.empty()) {
        args.insert(args.end(), {"--requirepass", password});
    }
    return args;
}

}  // namespace

std::unique_ptr<RedisServer> RedisServer::start(const std::filesystem::path& folder,
                                                const std::string& password,
                                                const std::vector<std::string>& extraArgs) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int port = freeLoopbackPort();
        if (port == 0) {
            continue;
        }
        std::vector<std::string> args = argumentsOf(folder, port, password);
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        auto process = std::make_unique<ServerProcess>(args);
        // A missing program still passes started(), since the fork went well, but its output ends
        // at once and awaitLine returns none early. A silent server uses up its 20 seconds, so
        // five attempts can take about 100.
        if (process->started() && process->awaitLine(kReadyLine, kStartBound)) {
            return std::unique_ptr<RedisServer>(
                new RedisServer(std::move(process), RedisAddress{"127.0.0.1", port, "", password}));
        }
    }
    return nullptr;
}

}  // namespace gridora::gateway::testing
