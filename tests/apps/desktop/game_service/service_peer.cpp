// game_service_peer: one game service in a process of its own, driven line by line for the
// tests that need two processes. Arguments: PORT PROFILE_ID NAME LOST_AFTER_BEATS.
// Input lines: a command text (one line of JSON), "beat" (one heartbeat, answered "beaten"),
// "quit" (the service ends as when the window closes, answered "bye").
// Output lines: "answer " and the answer as one line of JSON, "beaten", "bye".
#include <json/json.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>

#include "apps/desktop/game_service/game_service.h"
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
    if (argc != 5) {
        std::fputs("usage: game_service_peer PORT PROFILE_ID NAME LOST_AFTER_BEATS\n", stderr);
        return 2;
    }
    GameServiceSettings settings;
    settings.address = {"127.0.0.1", std::stoi(argv[1])};
    const std::string id = argv[2];
    settings.profileId = [id] { return std::optional<std::string>(id); };
    settings.playerName = argv[3];
    settings.beatInterval = std::chrono::milliseconds(0);
    settings.lostAfterBeats = std::stoi(argv[4]);
    GameServiceOutlets outlets;
    outlets.answer = [](const std::string& text) { writeLine("answer " + oneLine(text)); };
    auto service = std::make_unique<GameService>(settings, outlets);

    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "beat") {
            service->beat([] { writeLine("beaten"); });
        } else if (line == "quit") {
            service.reset();
            writeLine("bye");
            return 0;
        } else {
            service->command(line);
        }
    }
    return 0;
}
