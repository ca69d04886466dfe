#include "gridora/host/host_bridge.h"

#include <utility>

namespace gridora::host {

namespace {

std::mutex g_backendMutex;
std::shared_ptr<HostBackend> g_backend;

template <class T>
T resultAs(const std::optional<HostResult>& result) {
    if (result && std::holds_alternative<T>(*result)) {
        return std::get<T>(*result);
    }
    return T{};
}

}  // namespace

MethodTable::Key MethodTable::keyOf(const HostMethod& method) {
    return {std::string(method.cls), std::string(method.name), std::string(method.signature)};
}

void MethodTable::add(const HostMethod& method, Fn fn) {
    std::lock_guard lock(mutex_);
    methods_[keyOf(method)] = std::make_shared<Fn>(std::move(fn));
}

void MethodTable::remove(const HostMethod& method) {
    std::lock_guard lock(mutex_);
    methods_.erase(keyOf(method));
}

bool MethodTable::contains(const HostMethod& method) const {
    std::lock_guard lock(mutex_);
    return methods_.contains(keyOf(method));
}

std::optional<HostResult> MethodTable::callStatic(const HostMethod& method,
                                                  std::span<const HostArg> args) {
    std::shared_ptr<Fn> fn;
    {
        std::lock_guard lock(mutex_);
        auto it = methods_.find(keyOf(method));
        if (it == methods_.end()) {
            return std::nullopt;
        }
        fn = it->second;
    }
    // Called outside the lock: a host method may itself change the table.
    return (*fn)(args);
}

void installBackend(std::shared_ptr<HostBackend> backend) {
    std::lock_guard lock(g_backendMutex);
    g_backend = std::move(backend);
}

std::shared_ptr<HostBackend> installedBackend() {
    std::lock_guard lock(g_backendMutex);
    return g_backend;
}

std::optional<HostResult> call(const HostMethod& method, std::span<const HostArg> args) {
    std::shared_ptr<HostBackend> backend = installedBackend();
    if (!backend) {
        return std::nullopt;
    }
    return backend->callStatic(method, args);
}

void callVoid(const HostMethod& method, std::span<const HostArg> args) {
    call(method, args);
}

int32_t callInt(const HostMethod& method, std::span<const HostArg> args) {
    return resultAs<int32_t>(call(method, args));
}

bool callBool(const HostMethod& method, std::span<const HostArg> args) {
    return resultAs<bool>(call(method, args));
}

std::string callString(const HostMethod& method, std::span<const HostArg> args) {
    return resultAs<std::string>(call(method, args));
}

}  // namespace gridora::host
