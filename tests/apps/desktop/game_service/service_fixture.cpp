/*
 * Builds desktop gateway clients wired to a test's gateway and signs them in. Settings name the
 * loopback host, the test's certificate and a device derived from the player's name, and each
 * client's answers and shown texts go to its own logs, on which the waits rest.
 */
#include "tests/apps/desktop/game_service/service_fixture.h"

namespace gridora::desktop::game_service::testing {

void ServiceTest::Client::settle(bool signedIn) {
    const char* marker = signedIn ? "googlelogin" : "googlelogout";
    send(std::string(R"({"command": ")") + marker + "\"}");
    ASSERT_TRUE(answers.waitFor(command(marker, "0")));
}

GatewayClientSettings ServiceTest::settingsOf(const std::string& name, int port) {
    GatewayClientSettings settings;
    settings.host = "127.0.0.1";
    settings.port = port != 0 ? port : gateway().port();
    settings.caFile = files().certificate.string();
    settings.playerName = name;
    // Captures the name by value, since the settings outlive this call.
    settings.device = [name] {
        return std::optional<DeviceIdentity>(DeviceIdentity{idOf(name), deviceKeyOf(name)});
    };
    return settings;
}

std::unique_ptr<ServiceTest::Client> ServiceTest::client(const std::string& name,
                                                         GatewayClientSettings settings) {
    auto client = std::make_unique<Client>();
    client->id = idOf(name);
    client->name = name;
    GameServiceOutlets outlets{client->answers.outlet(), client->shown.outlet()};
    // The service is the last member of Client and so the first destroyed, while the logs it
    // writes to still stand.
    client->service = std::make_unique<GatewayClient>(std::move(settings), std::move(outlets));
    return client;
}

std::unique_ptr<ServiceTest::Client> ServiceTest::signedIn(const std::string& name,
                                                           GatewayClientSettings settings) {
    std::unique_ptr<Client> signingIn = client(name, std::move(settings));
    signingIn->send(R"({"command": "googlelogin"})");
    // An ASSERT cannot be used in a function that returns a value, so after a failed sign-in the
    // test goes on with this client.
    EXPECT_TRUE(signingIn->answers.waitFor(command("googlelogin", "0")));
    return signingIn;
}

}  // namespace gridora::desktop::game_service::testing
