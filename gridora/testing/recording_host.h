#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <json/json.h>

#include "gridora/host/host_bridge.h"

// The test home: every method of the host contract registered, each call recorded with its
// arguments, each answer scripted (by default the empty result of the method's return type).
// Tests remove methods to play a host that lacks them. Like a real game service it can also
// answer a command later: scripted answers go through the game-service entry point into the
// host-answer queue.
namespace gridora::host {

struct RecordedCall {
    std::string cls;
    std::string name;
    std::string signature;
    std::vector<HostArg> args;

    bool is(const HostMethod& method) const {
        return cls == method.cls && name == method.name && signature == method.signature;
    }
};

class RecordingHost : public MethodTable {
public:
    RecordingHost();

    // What method answers from now on.
    void script(const HostMethod& method, HostResult result);
    // The answers the game service delivers after each command whose "command" is command
    // (compared without regard to case), in order.
    void answerCommand(const std::string& command, std::vector<std::string> answers);
    // An answer of the game service arriving now, unasked (a peer's message, a room event, an
    // error): command with payload as its "ret_msg" and "ret_code" "0".
    static void deliverAnswer(const std::string& command, const std::string& payload);

    std::vector<RecordedCall> calls() const;
    std::vector<RecordedCall> callsOf(const HostMethod& method) const;
    // The commands sent to the game service, parsed, in order; one that is not JSON is an empty
    // value.
    std::vector<Json::Value> gameServiceCommands() const;
    void clearCalls();

private:
    HostResult answerFor(const HostMethod& method) const;
    std::vector<std::string> laterAnswersFor(std::span<const HostArg> args) const;

    mutable std::mutex mutex_;
    std::vector<RecordedCall> calls_;
    std::map<std::string, HostResult> scripted_;                    // by class + name + signature
    std::map<std::string, std::vector<std::string>> laterAnswers_;  // by lower-case command
};

}  // namespace gridora::host
