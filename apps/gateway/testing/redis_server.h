#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/gateway/store/redis_connection.h"
#include "apps/gateway/testing/server_process.h"

// A redis-server of the tests' and benchmarks' own, on a free loopback port, without
// persistence, in a folder of the caller's, asking for a password when given one. It is stopped
// when this object goes, and killed by the system when the process that started it ends in any way
// (start it from the main thread: the kill follows the thread that started it).
namespace gridora::gateway::testing {

class RedisServer {
public:
    // Null when no redis-server could be started (not installed, no free port).
    // extraArgs go to the server after the benchmark's and tests' own.
    static std::unique_ptr<RedisServer> start(const std::filesystem::path& folder,
                                              const std::string& password = "",
                                              const std::vector<std::string>& extraArgs = {});
    ~RedisServer() = default;
    RedisServer(const RedisServer&) = delete;
    RedisServer& operator=(const RedisServer&) = delete;

    const RedisAddress& address() const { return address_; }
    pid_t pid() const { return process_->pid(); }
    // Ends the server at once, as a crash would.
    void kill() { process_->kill(); }
    // Stops the server where it is, as a network that holds every packet does, and lets it go
    // on.
    void pause() { process_->pause(); }
    void resume() { process_->resume(); }

private:
    RedisServer(std::unique_ptr<ServerProcess> process, RedisAddress address)
        : process_(std::move(process)), address_(std::move(address)) {}

    std::unique_ptr<ServerProcess> process_;
    RedisAddress address_;
};

}  // namespace gridora::gateway::testing
