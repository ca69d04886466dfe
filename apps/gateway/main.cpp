// gridora-gateway: the game-service gateway. Listens for the games' WebSocket-over-TLS
// connections and speaks for their players to a Redis server.
//
//   gridora-gateway --cert FILE --key FILE --secret-file FILE --redis HOST:PORT
//                   [--listen HOST:PORT] [--redis-user NAME] [--redis-password-file FILE]
//                   [--shards N] [--io-threads N] [--connections-per-address N]
//                   [--frames-per-second N] [--resume-grace-ms N]
//   gridora-gateway --make-dev-files FOLDER
//
// The token secret and the Redis password may come from GRIDORA_GATEWAY_SECRET and
// GRIDORA_REDIS_PASSWORD instead of files. Once it listens it prints "listening HOST:PORT".

#include <signal.h>
#include <sys/resource.h>

#include <charconv>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "apps/gateway/server/dev_files.h"
#include "apps/gateway/server/gateway.h"
#include "apps/gateway/server/session_token.h"

namespace {

using gridora::gateway::GatewaySettings;

constexpr const char* kUsage =
    "usage: gridora-gateway --cert FILE --key FILE --secret-file FILE --redis HOST:PORT\n"
    "         [--listen HOST:PORT] [--redis-user NAME] [--redis-password-file FILE]\n"
    "         [--shards N] [--io-threads N] [--connections-per-address N]\n"
    "         [--frames-per-second N] [--resume-grace-ms N]\n"
    "       gridora-gateway --make-dev-files FOLDER\n";

bool number(const std::string& text, int& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && out >= 0;
}

bool hostPort(const std::string& text, std::string& host, int& port) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    return number(text.substr(colon + 1), port) && port < 65536;
}

// The settings of the flags; an empty problem on success.
std::string parse(const std::vector<std::string>& args, GatewaySettings& settings,
                  std::map<std::string, std::string>& files) {
    for (std::size_t i = 0; i < args.size(); i += 2) {
        const std::string& flag = args[i];
        if (i + 1 >= args.size()) {
            return flag + " needs a value";
        }
        const std::string& value = args[i + 1];
        int n = 0;
        bool ok = true;
        if (flag == "--listen") {
            ok = hostPort(value, settings.listenHost, settings.port);
        } else if (flag == "--redis") {
            std::string host;
            ok = hostPort(value, host, settings.redis.port);
            settings.redis.host = host;
        } else if (flag == "--redis-user") {
            settings.redis.user = value;
        } else if (flag == "--cert" || flag == "--key" || flag == "--secret-file" ||
                   flag == "--redis-password-file" || flag == "--make-dev-files") {
            files[flag] = value;
        } else if (flag == "--shards" && (ok = number(value, n) && n > 0)) {
            settings.shards = n;
        } else if (flag == "--io-threads" && (ok = number(value, n) && n > 0)) {
            settings.ioThreads = n;
        } else if (flag == "--connections-per-address" && (ok = number(value, n) && n > 0)) {
            settings.limits.connectionsPerAddress = n;
        } else if (flag == "--frames-per-second" && (ok = number(value, n) && n > 0)) {
            settings.limits.framesPerSecond = n;
            settings.limits.burst = 2.0 * n;
        } else if (flag == "--resume-grace-ms" && (ok = number(value, n))) {
            settings.resumeGrace = std::chrono::milliseconds(n);
        } else if (ok) {
            return "unknown flag " + flag;
        }
        if (!ok) {
            std::string problem = "bad value for " + flag;
            return problem.append(": ").append(value);
        }
    }
    return {};
}

std::string loadFiles(const std::map<std::string, std::string>& files, GatewaySettings& settings) {
    auto file = [&](const char* flag) {
        const auto it = files.find(flag);
        return it != files.end() ? it->second : std::string();
    };
    settings.certificateFile = file("--cert");
    settings.keyFile = file("--key");
    if (settings.certificateFile.empty() || settings.keyFile.empty() ||
        settings.redis.host.empty()) {
        return "--cert, --key and --redis are needed";
    }
    const std::optional<std::string> secret =
        gridora::gateway::loadSecret(file("--secret-file"), "GRIDORA_GATEWAY_SECRET");
    if (!secret) {
        return "no token secret: give --secret-file or GRIDORA_GATEWAY_SECRET";
    }
    settings.secret = *secret;
    const std::string passwordFile = file("--redis-password-file");
    const std::optional<std::string> password =
        gridora::gateway::loadSecret(passwordFile, "GRIDORA_REDIS_PASSWORD");
    if (!passwordFile.empty() && !password) {
        return "cannot read " + passwordFile;
    }
    settings.redis.password = password.value_or("");
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    GatewaySettings settings;
    std::map<std::string, std::string> files;
    std::string problem = parse(std::vector<std::string>(argv + 1, argv + argc), settings, files);
    if (problem.empty() && files.contains("--make-dev-files")) {
        problem = gridora::gateway::makeDevelopmentFiles(
            gridora::gateway::DevelopmentFiles::in(files["--make-dev-files"]));
        if (problem.empty()) {
            return 0;
        }
    }
    if (problem.empty()) {
        problem = loadFiles(files, settings);
    }
    if (!problem.empty()) {
        std::cerr << "gridora-gateway: " << problem << "\n" << kUsage;
        return 2;
    }
    // A connection a player: as many as the system lets this process hold.
    rlimit openFiles{};
    if (getrlimit(RLIMIT_NOFILE, &openFiles) == 0 && openFiles.rlim_cur < openFiles.rlim_max) {
        openFiles.rlim_cur = openFiles.rlim_max;
        setrlimit(RLIMIT_NOFILE, &openFiles);
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    const std::unique_ptr<gridora::gateway::Gateway> gateway =
        gridora::gateway::Gateway::start(settings, problem);
    if (!gateway) {
        std::cerr << "gridora-gateway: " << problem << "\n";
        return 1;
    }
    std::cout << "listening " << settings.listenHost << ":" << gateway->port() << std::endl;
    int received = 0;
    sigwait(&stopSignals, &received);
    return 0;
}
