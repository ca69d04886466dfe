#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include <json/value.h>

// A five_match_player in a process of its own: one command line in, its one answer line out.
namespace gridora::e2e {

class MatchPlayerProcess {
public:
    MatchPlayerProcess(int port, const std::string& profileId, const std::string& name,
                       const std::string& inviteName = "");
    ~MatchPlayerProcess();
    MatchPlayerProcess(const MatchPlayerProcess&) = delete;
    MatchPlayerProcess& operator=(const MatchPlayerProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // The answer line; empty when the process ended or said nothing within a minute.
    std::string ask(const std::string& command);
    bool ok(const std::string& command) { return ask(command) == "ok"; }
    // The player's "status" line, parsed.
    Json::Value status();
    // Ends the game as a closed window does, and waits for the process.
    bool quit();

private:
    std::optional<std::string> readLine();

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string pending_;
};

}  // namespace gridora::e2e
