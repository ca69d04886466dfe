// game_service_peer: one game's service (its gateway client) in a process of its own, driven line
// by line for the tests that need two processes. Arguments: PORT CA_FILE PROFILE_ID DEVICE_KEY
// NAME. Input lines: a command text (one line of JSON), "quit" (the client ends as when the
// window closes, answered "bye"). Output lines: "answer " and the answer as one line of JSON,
// "bye".
#include <json/json.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>

#include "apps/desktop/game_service/gateway_client.h"
#include "gridora/util/json_text.h"
#include "tests/support/json_line.h"

namespace {

std::mutex g_outputMutex;

void writeLine(const std::string& line) {
    std::lock_guard lock(g_outputMutex);
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string oneLine(const std::string& styled) {
    Json::Value value;
    gridora::json::parse(styled, value);
    return jsonline::write(value);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace gridora::desktop::game_service;
    if (argc != 6) {
        std::fputs("usage: game_service_peer PORT CA_FILE PROFILE_ID DEVICE_KEY NAME\n", stderr);
        return 2;
    }
    GatewayClientSettings settings;
    settings.host = "127.0.0.1";
    settings.port = std::stoi(argv[1]);
    settings.caFile = argv[2];
    const DeviceIdentity device{argv[3], argv[4]};
    settings.device = [device] { return std::optional<DeviceIdentity>(device); };
    settings.playerName = argv[5];
    GameServiceOutlets outlets;
    outlets.answer = [](const std::string& text) { writeLine("answer " + oneLine(text)); };
    auto service = std::make_unique<GatewayClient>(settings, outlets);

    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "quit") {
            service.reset();
            writeLine("bye");
            return 0;
        } else {
            service->command(line);
        }
    }
    return 0;
}
