#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "apps/desktop/game_service/game_service.h"
#include "apps/desktop/game_service/redis_connection.h"
#include "apps/desktop/game_service/testing/redis_server.h"
#include "engine2d/testing/TempFolder.h"
#include "tests/apps/desktop/game_service/answer_log.h"

namespace gridora::desktop::game_service::testing {

// One redis-server for the tests of a program, emptied before each test.
class RedisTest : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    void SetUp() override;

    static const RedisAddress& address() { return server_->address(); }
    static RedisServer& server() { return *server_; }
    // A connection of the test's own, to look at or tamper with what the service stored.
    std::unique_ptr<RedisConnection> connect() const;

    // A service that signs in as the profile idOf(name) with this name, its heartbeats left to
    // the test, and its answers and shown texts in the logs.
    struct Client {
        std::string id;
        std::string name;
        AnswerLog answers;
        TextLog shown;
        std::unique_ptr<GameService> service;

        void send(const std::string& command) { service->command(command); }
        // One heartbeat, waited for.
        void beat();
    };
    // On the test's server, or the one at.
    std::unique_ptr<Client> client(const std::string& name, GameServiceSettings settings = {},
                                   const std::optional<RedisAddress>& at = std::nullopt);
    // Signs the client in and waits for the answer.
    std::unique_ptr<Client> signedIn(const std::string& name, GameServiceSettings settings = {},
                                     const std::optional<RedisAddress>& at = std::nullopt);

private:
    static std::unique_ptr<engine2d::testing::TempFolder> folder_;
    static std::unique_ptr<RedisServer> server_;
};

// The profile id of a name, so that tests can name players and know their ids.
std::string idOf(const std::string& name);

}  // namespace gridora::desktop::game_service::testing
