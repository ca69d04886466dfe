#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/gateway/server/dev_files.h"
#include "apps/gateway/server/gateway.h"
#include "apps/gateway/store/redis_connection.h"
#include "apps/gateway/testing/server_process.h"

// A gateway of the tests' and benchmarks' own, with development files made in a folder of the
// caller's, on a free loopback port, speaking to a given Redis server.
namespace gridora::gateway::testing {

// The settings of a gateway in this process on a free loopback port.
GatewaySettings developmentSettings(const DevelopmentFiles& files, const RedisAddress& redis);

// The gateway program in a process of its own, which a test can kill, stop where it is, and
// start again on the same port, as an operator's restart does.
class GatewayProcess {
public:
    // Null when it did not come up. extraArgs go to the program.
    static std::unique_ptr<GatewayProcess> start(const DevelopmentFiles& files,
                                                 const RedisAddress& redis,
                                                 std::vector<std::string> extraArgs = {});
    GatewayProcess(const GatewayProcess&) = delete;
    GatewayProcess& operator=(const GatewayProcess&) = delete;

    int port() const { return port_; }
    // The program's process id, for readings of its own (memory, CPU time); -1 when it is down.
    pid_t pid() const { return process_->pid(); }
    void kill() { process_->kill(); }
    // Starts it again on its port after kill(); false when it did not come up.
    bool restart();
    void pause() { process_->pause(); }
    void resume() { process_->resume(); }

private:
    explicit GatewayProcess(std::vector<std::string> args) : args_(std::move(args)) {}
    bool launch(int port);

    std::vector<std::string> args_;
    std::unique_ptr<ServerProcess> process_;
    int port_ = 0;
};

}  // namespace gridora::gateway::testing
