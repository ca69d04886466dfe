#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "apps/gateway/store/redis_connection.h"

// A redis-server of the tests' and benchmarks' own, on a free loopback port, without
// persistence, in a folder of the caller's, asking for a password when given one. It is stopped
// when this object goes, and killed by the system when the process that started it ends in any way
// (start it from the main thread: the kill follows the thread that started it).
namespace gridora::gateway::testing {

class RedisServer {
public:
    // Null when no redis-server could be started (not installed, no free port).
    static std::unique_ptr<RedisServer> start(const std::filesystem::path& folder,
                                              const std::string& password = "");
    ~RedisServer();
    RedisServer(const RedisServer&) = delete;
    RedisServer& operator=(const RedisServer&) = delete;

    const RedisAddress& address() const { return address_; }
    // Ends the server at once, as a crash would.
    void kill();
    // Stops the server where it is, as a network that holds every packet does, and lets it go
    // on.
    void pause();
    void resume();

private:
    RedisServer(pid_t pid, int output, RedisAddress address);
    void reap();

    pid_t pid_;
    RedisAddress address_;
    // Reads the server's log to its end, so that a full pipe never stops the server.
    std::thread drain_;
};

}  // namespace gridora::gateway::testing
