#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "apps/desktop/game_service/gateway_client.h"
#include "tests/apps/desktop/game_service/answer_log.h"
#include "tests/apps/gateway/gateway_test_fixture.h"

// The desktop game's service as the game uses it: its gateway client, here against the test's
// gateway on its redis-server, the client's answers and shown texts in logs.
namespace gridora::desktop::game_service::testing {

using gateway::testing::deviceKeyOf;
using gateway::testing::idOf;

class ServiceTest : public gateway::testing::GatewayTest {
protected:
    struct Client {
        std::string id;
        std::string name;
        AnswerLog answers;
        TextLog shown;
        std::unique_ptr<GatewayClient> service;

        void send(const std::string& command) { service->command(command); }
        // Returns once every command sent before has run at the gateway: a sign-in's answer
        // comes after them (signed in: "googlelogin" again; else "googlelogout").
        void settle(bool signedIn = true);
    };

    // The settings of name's client, on the gateway at port (the test's first by default).
    GatewayClientSettings settingsOf(const std::string& name, int port = 0);
    std::unique_ptr<Client> client(const std::string& name, GatewayClientSettings settings);
    std::unique_ptr<Client> client(const std::string& name) {
        return client(name, settingsOf(name));
    }
    // Signs the client in and waits for the answer.
    std::unique_ptr<Client> signedIn(const std::string& name, GatewayClientSettings settings);
    std::unique_ptr<Client> signedIn(const std::string& name) {
        return signedIn(name, settingsOf(name));
    }
};

}  // namespace gridora::desktop::game_service::testing
