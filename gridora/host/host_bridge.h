#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>

// The library's side of every call into the host: a static method named by class, name and
// signature (as the Java native interface writes them) and looked up at the moment of the call.
// A backend that cannot find the method answers "missing" and the caller takes its default.
namespace gridora::host {

using HostArg = std::variant<int32_t, int64_t, std::string>;
using HostResult = std::variant<std::monostate, int32_t, bool, std::string>;

struct HostMethod {
    std::string_view cls;
    std::string_view name;
    std::string_view signature;
};

class HostBackend {
public:
    virtual ~HostBackend() = default;
    // Looks method up and calls it with args; nullopt when the host has no such method.
    virtual std::optional<HostResult> callStatic(const HostMethod& method,
                                                 std::span<const HostArg> args) = 0;
};

// Desktop and test homes: std::functions registered under the same triples that JNI looks up.
class MethodTable : public HostBackend {
public:
    using Fn = std::function<HostResult(std::span<const HostArg>)>;

    void add(const HostMethod& method, Fn fn);
    void remove(const HostMethod& method);
    bool contains(const HostMethod& method) const;

    std::optional<HostResult> callStatic(const HostMethod& method,
                                         std::span<const HostArg> args) override;

private:
    using Key = std::tuple<std::string, std::string, std::string>;
    static Key keyOf(const HostMethod& method);

    mutable std::mutex mutex_;
    std::map<Key, std::shared_ptr<Fn>> methods_;
};

// The backend every host call goes through; none installed means every method is missing.
void installBackend(std::shared_ptr<HostBackend> backend);
std::shared_ptr<HostBackend> installedBackend();

// One host call through the installed backend. The typed forms give the default (0, false,
// empty) when the method is missing or answers with another type.
std::optional<HostResult> call(const HostMethod& method, std::span<const HostArg> args = {});
void callVoid(const HostMethod& method, std::span<const HostArg> args = {});
int32_t callInt(const HostMethod& method, std::span<const HostArg> args = {});
bool callBool(const HostMethod& method, std::span<const HostArg> args = {});
std::string callString(const HostMethod& method, std::span<const HostArg> args = {});

}  // namespace gridora::host
