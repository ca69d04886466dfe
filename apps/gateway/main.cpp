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

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "apps/gateway/server/dev_files.h"
#include "apps/gateway/server/gateway.h"
#include "apps/gateway/server/session_token.h"
#include "apps/gateway/wire/wire.h"

namespace {

using gridora::gateway::GatewaySettings;

constexpr const char* kUsage =
    "usage: gridora-gateway --cert FILE --key FILE --secret-file FILE --redis HOST:PORT\n"
    "         [--listen HOST:PORT] [--redis-user NAME] [--redis-password-file FILE]\n"
    "         [--shards N] [--io-threads N] [--connections-per-address N]\n"
    "         [--frames-per-second N] [--resume-grace-ms N]\n"
    "       gridora-gateway --make-dev-files FOLDER\n";

// A whole number from lowest; none for any other text.
std::optional<int> countOf(const std::string& text, int lowest) {
    int n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || n < lowest) {
        return std::nullopt;
    }
    return n;
}

struct CountFlag {
    const char* name;
    int lowest;
    void (*apply)(GatewaySettings&, int);
};

constexpr CountFlag kCountFlags[] = {
    {"--shards", 1, [](GatewaySettings& s, int n) { s.shards = n; }},
    {"--io-threads", 1, [](GatewaySettings& s, int n) { s.ioThreads = n; }},
    {"--connections-per-address", 1,
     [](GatewaySettings& s, int n) { s.limits.connectionsPerAddress = n; }},
    {"--frames-per-second", 1,
     [](GatewaySettings& s, int n) {
         s.limits.framesPerSecond = n;
         s.limits.burst = 2.0 * n;
     }},
    {"--resume-grace-ms", 0,
     [](GatewaySettings& s, int n) { s.resumeGrace = std::chrono::milliseconds(n); }},
};

constexpr const char* kFileFlags[] = {"--cert", "--key", "--secret-file", "--redis-password-file",
                                      "--make-dev-files"};

// Takes one flag's value; false when the value is not one.
bool take(const std::string& flag, const std::string& value, GatewaySettings& settings,
          std::map<std::string, std::string>& files) {
    if (flag == "--listen" || flag == "--redis") {
        // A listener may ask for any free port; a server has one.
        const std::optional<gridora::gateway::wire::HostPort> at =
            gridora::gateway::wire::parseHostPort(value, flag == "--listen" ? 0 : 1);
        if (at && flag == "--listen") {
            settings.listenHost = at->host;
            settings.port = at->port;
        } else if (at) {
            settings.redis.host = at->host;
            settings.redis.port = at->port;
        }
        return at.has_value();
    }
    if (flag == "--redis-user") {
        settings.redis.user = value;
        return true;
    }
    if (std::ranges::find(kFileFlags, flag) != std::end(kFileFlags)) {
        files[flag] = value;
        return true;
    }
    const auto counted = std::ranges::find(kCountFlags, flag, &CountFlag::name);
    const std::optional<int> n = countOf(value, counted->lowest);
    if (n) {
        counted->apply(settings, *n);
    }
    return n.has_value();
}

bool isFlag(const std::string& flag) {
    return flag == "--listen" || flag == "--redis" || flag == "--redis-user" ||
           std::ranges::find(kFileFlags, flag) != std::end(kFileFlags) ||
           std::ranges::find(kCountFlags, flag, &CountFlag::name) != std::end(kCountFlags);
}

// The settings of the flags; an empty problem on success.
std::string parse(const std::vector<std::string>& args, GatewaySettings& settings,
                  std::map<std::string, std::string>& files) {
    for (std::size_t i = 0; i < args.size(); i += 2) {
        const std::string& flag = args[i];
        if (i + 1 >= args.size()) {
            return flag + " needs a value";
        }
        if (!isFlag(flag)) {
            return "unknown flag " + flag;
        }
        if (!take(flag, args[i + 1], settings, files)) {
            std::string problem = "bad value for " + flag;
            return problem.append(": ").append(args[i + 1]);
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
