/*
 * Runs a real client against a gateway that is stopped and started again on one port, and checks
 * what the game would hear. Ann plays through the client and bob through a raw connection. Once
 * both are in one match, a test cuts the connection, wipes the store or closes the client; other
 * tests begin with settings or a device that cannot sign in. The stopped gateway's port is kept
 * for clients made meanwhile and for the next gateway, so stopping comes before either. A second
 * waitFor for the same answer expects a later one, while count still includes those already waited
 * for.
 */
#include "apps/desktop/game_service/gateway_client.h"

#include <gtest/gtest.h>

#include <thread>

#include "gridora/util/json_text.h"
#include "tests/apps/desktop/game_service/service_fixture.h"

// The client's own part of the desktop's game service: the one connection it keeps up by itself
// against a real gateway in the test's process, which is stopped, emptied and started again
// under it, with a raw game on the other side of its matches.
namespace gridora::desktop::game_service::testing {
namespace {

using namespace std::chrono_literals;
using gateway::testing::RawGame;

constexpr const char* kStartMatch = R"({"command": "startmatch"})";

// The peer's command is JSON held as text inside JSON, hence the escaped quotes: "hello" gives
// {"command": "sendmessage", "ret_msg": "{\"command\": \"hello\"}"}. The argument is spliced in as
// it stands, so it must hold no quotes or backslashes.
std::string sendText(const std::string& peerCommand) {
    return R"({"command": "sendmessage", "ret_msg": "{\"command\": \")" + peerCommand + R"(\"}"})";
}

// Bounded only so that a broken test fails instead of hanging.
bool eventually(const std::function<bool()>& condition) {
    // The steady clock keeps the limit right even if the system time is changed during a test.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

class GatewayClientTest : public ServiceTest {
protected:
    // Signing in at start, and back before the gateway's grace for a dropped session is over.
    GatewayClientSettings quickSettingsOf(const std::string& name) {
        // While no gateway runs, gateway_ is null and the client gets the port of the stopped one,
        // which is where the next one will listen.
        GatewayClientSettings settings = settingsOf(name, gateway_ ? 0 : stoppedPort_);
        settings.signInAtStart = true;
        settings.firstRetry = 10ms;
        settings.lastRetry = 100ms;
        return settings;
    }

    // Ann's client, signed in at start and in a match with bob, a raw game.
    std::unique_ptr<Client> annInAMatchWith(std::unique_ptr<RawGame>& bob,
                                            std::string* bobToken = nullptr,
                                            std::chrono::milliseconds roomLostAfter = 20s) {
        GatewayClientSettings settings = quickSettingsOf("ann");
        settings.roomLostAfter = roomLostAfter;
        auto ann = client("ann", std::move(settings));
        EXPECT_TRUE(ann->answers.waitFor(command("googlelogin", "0")));
        // The qualified name picks the sign-in that yields a RawGame; the fixture's own signedIn
        // yields a Client. bobToken, where given, is what bob later resumes with.
        bob = GatewayTest::signedIn("bob", bobToken);
        ann->send(kStartMatch);
        sendCommand(*bob, kStartMatch);
        // Both sides are awaited, so a test starts with the match known to each. These are EXPECTs
        // because gtest's ASSERT macros need a function returning void.
        EXPECT_TRUE(ann->answers.waitFor(roomEvent("setopp")));
        EXPECT_TRUE(bob->answerWith("setopp"));
        return ann;
    }

    void stopGateway() {
        // The port has to be read before the reset, which destroys the gateway that knows it.
        stoppedPort_ = gateway().port();
        gateway_.reset();
    }

    void startGatewayAgain() {
        const int port = stoppedPort_;
        // The client's settings were fixed when it was made, so the new gateway must take the old
        // port to be found again.
        gateway_ =
            startGateway([port](gateway::GatewaySettings& settings) { settings.port = port; });
        ASSERT_NE(gateway_, nullptr);
    }

    // Stays 0 until stopGateway has run.
    int stoppedPort_ = 0;
};

TEST_F(GatewayClientTest, SignsInAtStartAndPlaysAMatchBothWays) {
    std::unique_ptr<RawGame> bob;
    const auto ann = annInAMatchWith(bob);
    EXPECT_TRUE(ann->service->connected());
    sendCommand(*bob, sendText("hello"));
    EXPECT_TRUE(ann->answers.waitFor(peerMessage("hello")));
    ann->send(sendText("hi"));
    EXPECT_TRUE(bob->answerWith("hi"));
}

TEST_F(GatewayClientTest, ClosingTheClientLeavesForGood) {
    std::unique_ptr<RawGame> bob;
    auto ann = annInAMatchWith(bob);
    // Destroying the client must end the match by itself. Were the connection just dropped, bob
    // would hear oppout only after the grace, later than the 900 ms allowed here.
    ann.reset();
    EXPECT_TRUE(bob->answerWith("oppout", 900ms)) << "before the gateway's grace is over";
}

// A move made while the gateway restarts arrives after the resume; the match never broke.
TEST_F(GatewayClientTest, AGatewayRestartCostsTheMatchNothing) {
    std::unique_ptr<RawGame> bob;
    std::string bobToken;
    const auto ann = annInAMatchWith(bob, &bobToken);
    sendCommand(*bob, sendText("before"));
    ASSERT_TRUE(ann->answers.waitFor(peerMessage("before")));

    stopGateway();
    bob->drop();
    // Waits until the client has noticed the loss, so that "during" is surely made while it has no
    // connection.
    ASSERT_TRUE(eventually([&] { return !ann->service->connected(); }));
    ann->send(sendText("during"));
    startGatewayAgain();
    bob = rawGame();
    // A raw game does not reconnect by itself, so the test resumes bob's session with the token
    // from his sign-in.
    ASSERT_TRUE(bob->send(gateway::wire::Resume{bobToken, "bob", "", "", ""}));
    EXPECT_TRUE(bob->answerWith("during"));
    EXPECT_TRUE(ann->service->connected());

    sendCommand(*bob, sendText("after"));
    EXPECT_TRUE(ann->answers.waitFor(peerMessage("after")));
    EXPECT_EQ(ann->answers.count(roomEvent("disconroom")), 0u);
    EXPECT_EQ(ann->answers.count(command("googlelogin")), 1u) << "the session went on";
}

TEST_F(GatewayClientTest, ASessionTheGatewayForgotBreaksTheRoomOnceAndSignsInAgain) {
    std::unique_ptr<RawGame> bob;
    const auto ann = annInAMatchWith(bob);
    stopGateway();
    // Emptied while no gateway runs, so the next one starts without the old session and match. The
    // default limit of 20 s away leaves the forgotten session, not the time away, to break the
    // room.
    ASSERT_TRUE(connect()->command({"FLUSHALL"}).ok());
    startGatewayAgain();
    EXPECT_TRUE(ann->answers.waitFor(roomEvent("disconroom")));
    EXPECT_TRUE(ann->answers.waitFor(command("googlelogin", "0"))) << "a new session, signed in";
    EXPECT_TRUE(ann->service->connected());
    EXPECT_EQ(ann->answers.count(roomEvent("disconroom")), 1u);
}

TEST_F(GatewayClientTest, AwayTooLongInAMatchItsRoomBroke) {
    std::unique_ptr<RawGame> bob;
    const auto ann = annInAMatchWith(bob, nullptr, 300ms);
    stopGateway();
    // Awaited before the gateway is back, so the client itself must have given up the room after
    // its 300 ms.
    EXPECT_TRUE(ann->answers.waitFor(roomEvent("disconroom")));
    startGatewayAgain();
    // Lets the reconnected client finish its exchange with the gateway first, so that a second
    // disconroom would be counted.
    ann->settle();
    EXPECT_EQ(ann->answers.count(roomEvent("disconroom")), 1u);
}

TEST_F(GatewayClientTest, AnUnreachableGatewayIsToldOnceAndSignedInToWhenItComes) {
    stopGateway();
    const auto ann = client("ann", quickSettingsOf("ann"));
    EXPECT_TRUE(ann->answers.waitFor(command("googlelogin", "1")));
    EXPECT_TRUE(ann->shown.waitFor("The game service at 127.0.0.1:" + std::to_string(stoppedPort_) +
                                   " cannot be reached."));
    ann->send(R"({"command": "googleleaderboard"})");
    startGatewayAgain();
    EXPECT_TRUE(ann->answers.waitFor(command("googlelogin", "0")));
    EXPECT_TRUE(ann->shown.waitFor("")) << "the command made meanwhile went out";
    // Retries 10 to 100 ms apart may fail many times before the gateway is back, yet the game
    // hears of one failure.
    EXPECT_EQ(ann->answers.count(command("googlelogin", "1")), 1u);
}

// Each fails the sign-in with why, and the game plays on offline.
TEST_F(GatewayClientTest, ASignInThatCannotBeMadeSaysWhy) {
    engine2d::testing::TempFolder otherFolder;
    const gateway::DevelopmentFiles other = gateway::DevelopmentFiles::in(otherFolder.path());
    ASSERT_EQ(gateway::makeDevelopmentFiles(other), "");
    const struct {
        const char* what;
        std::function<void(GatewayClientSettings&)> change;
        const char* told;
    } cases[] = {
        {"another authority's certificate",
         [&](GatewayClientSettings& s) { s.caFile = other.certificate.string(); },
         "cannot be reached"},
        {"a certificate of another name", [](GatewayClientSettings& s) { s.host = "127.1"; },
         "cannot be reached"},
        {"no authority file", [](GatewayClientSettings& s) { s.caFile = "/nonexistent/ca.pem"; },
         "certificate authority cannot be read"},
        {"no profile",
         [](GatewayClientSettings& s) {
             s.device = [] { return std::optional<DeviceIdentity>(); };
         },
         "found no profile"},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so that one change does not carry over to the next.
        GatewayClientSettings settings = quickSettingsOf("ann");
        c.change(settings);
        const auto ann = client("ann", std::move(settings));
        EXPECT_TRUE(ann->answers.waitFor(command("googlelogin", "1"))) << c.what;
        EXPECT_TRUE(ann->shown.waitFor(c.told)) << c.what;
        EXPECT_FALSE(ann->service->connected()) << c.what;
    }
}

TEST_F(GatewayClientTest, ARefusedDeviceStopsAndEverySignInHearsWhy) {
    { const auto ann = hello("ann"); }
    GatewayClientSettings settings = quickSettingsOf("ann");
    // The hello above tied ann's id to her own key, so the same id with another key is refused.
    settings.device = [] { return DeviceIdentity{idOf("ann"), deviceKeyOf("mallory")}; };
    const auto ann = client("ann", std::move(settings));
    ASSERT_TRUE(ann->answers.waitFor(command("googlelogin", "1")));
    ann->send(R"({"command": "googlelogin"})");
    const std::optional<Answer> again = ann->answers.waitFor(command("googlelogin", "1"));
    ASSERT_TRUE(again);
    EXPECT_NE(again->message.find("refused this device"), std::string::npos) << again->message;
    // One second is ten times the longest retry wait, enough for a client that still retried to
    // show it.
    EXPECT_FALSE(ann->answers.waitFor(command("googlelogin", "1"), 1s))
        << "no hello again, which would be refused again";
}

TEST_F(GatewayClientTest, CommandsWaitingForTheGatewayAreBounded) {
    stopGateway();
    const auto ann = client("ann", quickSettingsOf("ann"));
    std::string last;
    // The refusal is in the immediate answer, so the loop needs no waiting. It ends at the first
    // one; the test asks only that the limit lies below 300 commands.
    for (int i = 0; i < 300 && last.find("busy") == std::string::npos; ++i) {
        last = ann->service->command(kStartMatch);
    }
    Json::Value busy;
    ASSERT_TRUE(json::parse(last, busy));
    EXPECT_EQ(json::stringMember(busy, "command"), "startmatch");
    EXPECT_EQ(json::stringMember(busy, "ret_code"), "1");
    EXPECT_EQ(json::stringMember(busy, "ret_msg"), "the game service is busy");
}

}  // namespace
}  // namespace gridora::desktop::game_service::testing
