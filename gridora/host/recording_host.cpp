#include "gridora/host/recording_host.h"

#include "gridora/host/host_calls.h"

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
            std::lock_guard lock(mutex_);
            calls_.push_back({std::string(method.cls),
                              std::string(method.name),
                              std::string(method.signature),
                              {args.begin(), args.end()}});
            return answerFor(method);
        });
    }
}

HostResult RecordingHost::answerFor(const HostMethod& method) const {
    auto it = scripted_.find(scriptKey(method));
    return it != scripted_.end() ? it->second : emptyResultOf(method.signature);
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

void RecordingHost::clearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

}  // namespace gridora::host
