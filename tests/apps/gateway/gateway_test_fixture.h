#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "apps/gateway/server/dev_files.h"
#include "apps/gateway/server/gateway.h"
#include "apps/gateway/store/redis_connection.h"
#include "apps/gateway/testing/gateway_fixture.h"
#include "apps/gateway/testing/redis_server.h"
#include "engine2d/testing/TempFolder.h"
#include "tests/apps/gateway/raw_game.h"

// A password-protected redis-server and development files for the tests of a program, the
// server emptied before each test, and gateways in the test's own process.
namespace gridora::gateway::testing {

// Ids and device keys of named players, so that tests can name them and know their ids.
std::string idOf(const std::string& name);
std::string deviceKeyOf(const std::string& name);

class GatewayTest : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    void SetUp() override;
    void TearDown() override;

    static RedisServer& server() { return *server_; }
    static const DevelopmentFiles& files() { return files_; }
    // Settings with short times, so that a lapse or a grace is seen in a moment.
    static GatewaySettings quickSettings();
    // A gateway of the test's; the first one is gateway().
    std::unique_ptr<Gateway> startGateway(const std::function<void(GatewaySettings&)>& tweak = {});
    Gateway& gateway() { return *gateway_; }
    std::unique_ptr<RedisConnection> connect() const;

    // A game connected to the gateway on port (gateway()'s by default).
    std::unique_ptr<RawGame> rawGame(int port = 0);
    // A game that said hello as name and was welcomed; token holds the welcome's token.
    std::unique_ptr<RawGame> hello(const std::string& name, std::string* token = nullptr,
                                   int port = 0);
    // ... and signed in.
    std::unique_ptr<RawGame> signedIn(const std::string& name, std::string* token = nullptr,
                                      int port = 0);
    static void sendCommand(RawGame& game, const std::string& text);
    // Both ask for a free match and hear of it.
    static void meet(RawGame& a, RawGame& b);

    std::unique_ptr<Gateway> gateway_;

private:
    static std::unique_ptr<engine2d::testing::TempFolder> folder_;
    static DevelopmentFiles files_;
    static std::unique_ptr<RedisServer> server_;
};

}  // namespace gridora::gateway::testing
