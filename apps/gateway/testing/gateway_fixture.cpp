/*
 * Runs the gateway binary as a child process for tests, listening on the loopback address. start
 * builds the arguments that stay the same, and launch adds the port, starts the process and waits
 * for the line that tells where it listens. That line is the only source of port_, which restart
 * needs to come back at the same place.
 */
#include "apps/gateway/testing/gateway_fixture.h"

#include <charconv>
#include <fstream>

#include "apps/gateway/server/session_token.h"

namespace gridora::gateway::testing {

namespace {

constexpr std::string_view kListening = "listening ";
constexpr std::chrono::seconds kStartBound{20};

std::string firstLine(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The port of the "listening HOST:PORT" line the program prints once it is up; 0 for none.
int portOf(const std::optional<std::string>& line) {
    const auto colon = line ? line->rfind(':') : std::string::npos;
    int port = 0;
    if (line && line->starts_with(kListening) && colon != std::string::npos) {
        std::from_chars(line->data() + colon + 1, line->data() + line->size(), port);
    }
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
    // redis.text() holds only host and port, so the password has to be handed over separately, as
    // a file.
    if (!redis.password.empty()) {
        args.insert(args.end(), {"--redis-password-file", files.redisPassword.string()});
    }
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::unique_ptr<GatewayProcess> process(new GatewayProcess(std::move(args)));
    // Port 0 lets the system pick a free one, so gateways started side by side do not collide.
    if (!process->launch(0)) {
        return nullptr;
    }
    return process;
}

bool GatewayProcess::launch(int port) {
    // Works on a copy, so that args_ does not gather another --listen with each restart.
    std::vector<std::string> args = args_;
    args.insert(args.end(), {"--listen", "127.0.0.1:" + std::to_string(port)});
    // The new process object is made before the assignment destroys the old one, so end a running
    // gateway before a restart that wants its port.
    process_ = std::make_unique<ServerProcess>(args);
    port_ = process_->started() ? portOf(process_->awaitLine(kListening, kStartBound)) : 0;
    // 0 stands for each way to fail: not started, no line within the bound, or no port in it. A
    // process that runs but stayed silent is killed here.
    if (port_ == 0) {
        process_->kill();
        return false;
    }
    return true;
}

bool GatewayProcess::restart() {
    // Kept aside because launch overwrites port_, with 0 when it fails.
    const int port = port_;
    return launch(port) && port_ == port;
}

}  // namespace gridora::gateway::testing
