#pragma once

#include <optional>
#include <string>

#include <json/value.h>

#include "tests/support/child_process.h"

// A five_match_player in a process of its own: one command line in, its one answer line out.
namespace gridora::e2e {

class MatchPlayerProcess {
public:
    // A player named name (its ids derived from the name) on the gateway at port.
    MatchPlayerProcess(int port, const std::string& caFile, const std::string& name,
                       const std::string& inviteName = "");
    MatchPlayerProcess(const MatchPlayerProcess&) = delete;
    MatchPlayerProcess& operator=(const MatchPlayerProcess&) = delete;

    bool started() const { return child_.started(); }
    // The answer line; empty when the process ended or said nothing within a minute.
    std::string ask(const std::string& command);
    bool ok(const std::string& command) { return ask(command) == "ok"; }
    // The player's "status" line, parsed.
    Json::Value status();
    // Ends the game as a closed window does, and waits for the process.
    bool quit();
    // Ends the game at once, as a crash.
    void kill() { child_.kill(); }

private:
    std::optional<std::string> readLine();

    child::ChildProcess child_;
    std::string pending_;
};

}  // namespace gridora::e2e
