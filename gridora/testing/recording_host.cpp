#include "gridora/testing/recording_host.h"

#include "gridora/host/host_calls.h"
#include "gridora/host/native_entry.h"
#include "gridora/util/json_text.h"
#include "gridora/util/ztutils.h"

namespace gridora::host {

namespace {

std::string scriptKey(const HostMethod& method) {
    return std::string(method.cls) + '.' + std::string(method.name) + std::string(method.signature);
}

HostResult emptyResultOf(std::string_view signature) {
    const std::string_view type = signature.substr(signature.find(')') + 1);
    if (type == "I") {
        return int32_t{0};
    }
    if (type == "Z") {
        return false;
    }
    if (type == "V") {
        return std::monostate{};
    }
    return std::string();
}

}  // namespace

RecordingHost::RecordingHost() {
    for (const HostMethod& method : methods::kAll) {
        add(method, [this, method](std::span<const HostArg> args) {
            HostResult result;
            std::vector<std::string> later;
            {
                std::lock_guard lock(mutex_);
                calls_.push_back({std::string(method.cls),
                                  std::string(method.name),
                                  std::string(method.signature),
                                  {args.begin(), args.end()}});
                result = answerFor(method);
                if (method.name == methods::kZtPlayGameMessage.name) {
                    later = laterAnswersFor(args);
                }
            }
            for (std::string& answer : later) {
                nativeZtPlayGameMessageEnd(std::move(answer));
            }
            return result;
        });
    }
}

void RecordingHost::deliverAnswer(const std::string& command, const std::string& payload) {
    Json::Value answer(Json::objectValue);
    answer["command"] = command;
    answer["ret_code"] = "0";
    answer["ret_msg"] = payload;
    nativeZtPlayGameMessageEnd(json::styled(answer));
}

HostResult RecordingHost::answerFor(const HostMethod& method) const {
    auto it = scripted_.find(scriptKey(method));
    return it != scripted_.end() ? it->second : emptyResultOf(method.signature);
}

std::vector<std::string> RecordingHost::laterAnswersFor(std::span<const HostArg> args) const {
    Json::Value command;
    if (args.size() != 1 || !std::holds_alternative<std::string>(args[0]) ||
        !json::parse(std::get<std::string>(args[0]), command)) {
        return {};
    }
    auto it = laterAnswers_.find(ztutils::toLower(json::stringMember(command, "command")));
    return it != laterAnswers_.end() ? it->second : std::vector<std::string>{};
}

void RecordingHost::answerCommand(const std::string& command, std::vector<std::string> answers) {
    std::lock_guard lock(mutex_);
    laterAnswers_[ztutils::toLower(command)] = std::move(answers);
}

void RecordingHost::script(const HostMethod& method, HostResult result) {
    std::lock_guard lock(mutex_);
    scripted_[scriptKey(method)] = std::move(result);
}

std::vector<RecordedCall> RecordingHost::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<RecordedCall> RecordingHost::callsOf(const HostMethod& method) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedCall> found;
    for (const RecordedCall& call : calls_) {
        if (call.is(method)) {
            found.push_back(call);
        }
    }
    return found;
}

std::vector<Json::Value> RecordingHost::gameServiceCommands() const {
    std::vector<Json::Value> commands;
    for (const RecordedCall& call : callsOf(methods::kZtPlayGameMessage)) {
        Json::Value command;
        json::parse(std::get<std::string>(call.args.at(0)), command);
        commands.push_back(command);
    }
    return commands;
}

void RecordingHost::clearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

}  // namespace gridora::host
