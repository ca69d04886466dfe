/*
 * Drives the child game in lockstep: ask writes one command line and readLine takes one answer
 * line back, and status and quit are built on that pair.
 */
#include "tests/e2e/online/match_player_process.h"

#include <poll.h>
#include <unistd.h>

#include <vector>

#include "gridora/util/json_text.h"
#include "tests/apps/gateway/gateway_test_fixture.h"

namespace gridora::e2e {

namespace {

// Bounds each wait for more output, not the whole answer: every chunk that arrives starts it
// afresh.
constexpr int kAnswerBoundMs = 60000;

}  // namespace

MatchPlayerProcess::MatchPlayerProcess(int port, const std::string& caFile, const std::string& name,
                                       const std::string& inviteName)
    : child_(GRIDORA_FIVE_MATCH_PLAYER, [&] {
          std::vector<std::string> args{std::to_string(port), caFile, gateway::testing::idOf(name),
                                        gateway::testing::deviceKeyOf(name), name};
          // Without an invitation the child gets five arguments, not an empty sixth.
          if (!inviteName.empty()) {
              args.push_back(inviteName);
          }
          return args;
      }()) {}

std::string MatchPlayerProcess::ask(const std::string& command) {
    if (!child_.writeLine(command)) {
        return {};
    }
    return readLine().value_or("");
}

std::optional<std::string> MatchPlayerProcess::readLine() {
    while (true) {
        const std::size_t end = pending_.find('\n');
        // Bytes past the newline stay for the next call: "ok\nbye\n" gives "ok" now and "bye"
        // later without polling.
        if (end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        pollfd readable{child_.output(), POLLIN, 0};
        if (poll(&readable, 1, kAnswerBoundMs) <= 0) {
            return std::nullopt;
        }
        char buffer[4096];
        const ssize_t got = read(child_.output(), buffer, sizeof buffer);
        // Zero means the output has closed; an unfinished line is not returned.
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
    // Waits even when the answer was not "bye"; the result reflects only that answer.
    child_.wait();
    return said;
}

}  // namespace gridora::e2e
