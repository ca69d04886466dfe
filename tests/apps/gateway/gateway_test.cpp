// The gateway with real parts: a password-protected redis-server, gateways in this process and
// games that speak the wire protocol over TLS on loopback. A match through it, a game that
// comes back, one that does not, a gateway that restarts or goes, and clients that break the
// rules.

#include <gtest/gtest.h>

#include <thread>

#include "apps/gateway/server/session_token.h"
#include "apps/gateway/store/pushes.h"
#include "apps/gateway/store/service_keys.h"
#include "tests/apps/gateway/gateway_test_fixture.h"

namespace gridora::gateway::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPing = R"({"command": "sendmessage", "ret_msg": "{\"command\": \"ping\"}"})";

// Puts the peer's command as JSON text inside ret_msg, so the quotes around it are escaped once. A
// name with a quote or backslash in it would break the frame.
std::string sendText(const std::string& peerCommand) {
    return R"({"command": "sendmessage", "ret_msg": "{\"command\": \")" + peerCommand + R"(\"}"})";
}

// Reads past other frames, such as answers, to the first refusal. It gives nothing when no frame
// comes within 10 seconds or when 64 frames held no refusal, so a chatty connection cannot keep a
// test here for good.
std::optional<wire::Refusal> refusalOf(RawGame& game) {
    for (int frames = 0; frames < 64; ++frames) {
        const std::optional<wire::ServerFrame> frame = game.next(10s);
        if (!frame) {
            return std::nullopt;
        }
        if (const auto* refused = std::get_if<wire::Refused>(&*frame)) {
            return refused->reason;
        }
    }
    return std::nullopt;
}

// Makes a token with claims and a secret of the test's choosing. The expiry becomes whole seconds
// since the epoch, with the fraction cut off.
std::string tokenSignedWith(const std::string& secret, const std::string& player,
                            const std::string& session,
                            std::chrono::system_clock::time_point expiry) {
    return TokenSigner::withSecret(secret)->sign(
        {player, session,
         std::chrono::duration_cast<std::chrono::seconds>(expiry.time_since_epoch()).count()});
}

class GatewayMatchTest : public GatewayTest {};

TEST_F(GatewayMatchTest, MessagesAreRelayedInOrderWithTheirEntriesAndLeavingTellsTheOpponent) {
    const auto ann = signedIn("ann");
    const auto bob = signedIn("bob");
    meet(*ann, *bob);
    for (const char* peer : {"one", "two", "three"}) {
        sendCommand(*ann, sendText(peer));
    }
    // The starting value sorts below the entries expected, so the first message is checked like
    // the rest. Each one must then be strictly greater than the last, which a repeated entry would
    // fail.
    std::string lastEntry = "0-0";
    for (const char* peer : {"one", "two", "three"}) {
        const std::optional<wire::Answer> heard = bob->answerWith(peer);
        ASSERT_TRUE(heard) << peer;
        EXPECT_FALSE(heard->match.empty());
        EXPECT_GT(heard->entry, lastEntry) << "entries come in order";
        lastEntry = heard->entry;
    }
    sendCommand(*bob, R"({"command": "leavematch"})");
    EXPECT_TRUE(bob->answerWith("myoutend"));
    EXPECT_TRUE(ann->answerWith("oppout"));
}

TEST_F(GatewayMatchTest, AGameThatComesBackGetsWhatItMissedAndTheMatchGoesOn) {
    std::string token;
    auto ann = signedIn("ann", &token);
    const auto bob = signedIn("bob");
    meet(*ann, *bob);
    sendCommand(*bob, sendText("seen"));
    // This answer supplies the match and entry that the game names when it resumes, as the last
    // thing it heard.
    const std::optional<wire::Answer> seen = ann->answerWith("seen");
    ASSERT_TRUE(seen);
    ann->drop();
    // Sent while Ann has no connection, so she can get it only through the resume.
    sendCommand(*bob, sendText("missed"));
    ann = rawGame();
    ASSERT_TRUE(ann->send(wire::Resume{token, "ann", "", seen->match, seen->entry}));
    const std::optional<wire::ServerFrame> welcome = ann->next();
    ASSERT_TRUE(welcome && std::holds_alternative<wire::Welcome>(*welcome));
    EXPECT_TRUE(std::get<wire::Welcome>(*welcome).resumed);
    // Takes the first relayed message after the welcome, whichever it is. Had the gateway replayed
    // from the start of the match, it would hold "seen" and the check below would fail.
    const std::optional<wire::Answer> first = ann->answerWith("onmessage");
    ASSERT_TRUE(first);
    EXPECT_NE(first->text.find("missed"), std::string::npos)
        << "what was seen is not delivered again: " << first->text;
    sendCommand(*ann, kPing);
    EXPECT_TRUE(bob->answerWith("ping"));
    // The wait leaves time for a late notice: a leave still pending from the dropped connection
    // would show up here.
    EXPECT_FALSE(bob->answerWith("oppout", 1500ms)) << "a game that came back did not leave";
}

// A game does not know whether what it sent just before its connection dropped was run; it
// sends again what the gateway had not confirmed, and what was run is not run twice.
TEST_F(GatewayMatchTest, CommandsSentAgainAfterAReconnectRunOnce) {
    std::string token;
    auto ann = signedIn("ann", &token);
    const auto bob = signedIn("bob");
    meet(*ann, *bob);
    for (uint64_t seq = 1; seq <= 3; ++seq) {
        ASSERT_TRUE(ann->send(wire::Command{sendText("n" + std::to_string(seq)), seq}));
    }
    // Bob's hearing all three proves that they ran before the connection drops, which the count in
    // the welcome depends on.
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(bob->answerWith("n" + std::to_string(n)));
    }
    ann->drop();
    ann = rawGame();
    ASSERT_TRUE(ann->send(wire::Resume{token, "ann", "", "", ""}));
    const std::optional<wire::ServerFrame> welcome = ann->next();
    ASSERT_TRUE(welcome && std::holds_alternative<wire::Welcome>(*welcome));
    // The gateway reports the highest number it has run, here 3, and a game can tell from it what
    // need not be sent again.
    EXPECT_EQ(std::get<wire::Welcome>(*welcome).taken, 3u);
    // Numbers 2 and 3 are repeats and 4 is new. Bob has already heard n1 to n3, so his next
    // message must be n4; a repeat that ran again would arrive ahead of it.
    for (uint64_t seq = 2; seq <= 4; ++seq) {
        ASSERT_TRUE(ann->send(wire::Command{sendText("n" + std::to_string(seq)), seq}));
    }
    const std::optional<wire::Answer> next = bob->answerWith("onmessage");
    ASSERT_TRUE(next);
    EXPECT_NE(next->text.find("n4"), std::string::npos) << "2 and 3 ran before: " << next->text;
}

TEST_F(GatewayMatchTest, AGameThatDoesNotComeBackLosesTheMatchToItsOpponentOnce) {
    auto ann = signedIn("ann");
    const auto bob = signedIn("bob");
    meet(*ann, *bob);
    ann->drop();
    EXPECT_TRUE(bob->answerWith("oppout", 10s));
    // A second wait after the first notice catches a repeat that comes late.
    EXPECT_FALSE(bob->answerWith("oppout", 2s)) << "told once";
}

TEST_F(GatewayMatchTest, ANormalCloseLeavesAtOnce) {
    auto ann = signedIn("ann");
    const auto bob = signedIn("bob");
    meet(*ann, *bob);
    ann->leave();
    // The limit is kept short so that the notice must come from the close itself, not from the
    // gateway giving up on a lost game.
    EXPECT_TRUE(bob->answerWith("oppout", 900ms)) << "before any grace is over";
}

TEST_F(GatewayMatchTest, ARestartedGatewayCarriesTheMatchOn) {
    std::string annToken;
    std::string bobToken;
    auto ann = signedIn("ann", &annToken);
    auto bob = signedIn("bob", &bobToken);
    meet(*ann, *bob);
    // Read before the reset, because the gateway it is asked of is gone afterwards.
    const int port = gateway().port();
    // The old gateway must be destroyed before the new one starts, as both use the same port.
    gateway_.reset();
    ann->drop();
    bob->drop();
    gateway_ = startGateway([port](GatewaySettings& settings) { settings.port = port; });
    ASSERT_NE(gateway_, nullptr);
    ann = rawGame();
    bob = rawGame();
    // The tokens come from the gateway that is gone, so a resume succeeds only if the session
    // outlived that gateway's memory.
    ASSERT_TRUE(ann->send(wire::Resume{annToken, "ann", "", "", ""}));
    ASSERT_TRUE(bob->send(wire::Resume{bobToken, "bob", "", "", ""}));
    for (RawGame* game : {ann.get(), bob.get()}) {
        const std::optional<wire::ServerFrame> welcome = game->next();
        ASSERT_TRUE(welcome && std::holds_alternative<wire::Welcome>(*welcome));
        EXPECT_TRUE(std::get<wire::Welcome>(*welcome).resumed);
    }
    sendCommand(*ann, kPing);
    EXPECT_TRUE(bob->answerWith("ping"));
}

TEST_F(GatewayMatchTest, AnOpponentWhoseGatewayWentForGoodIsOut) {
    std::unique_ptr<Gateway> other = startGateway();
    ASSERT_NE(other, nullptr);
    // Ann plays through the second gateway and Bob through the fixture's own, so their match spans
    // both.
    auto ann = signedIn("ann", nullptr, other->port());
    const auto bob = signedIn("bob");
    meet(*ann, *bob);
    // The gateway goes before Ann's connection does, so it cannot report her drop, and Bob's
    // gateway has to find out by other means.
    other.reset();
    ann->drop();
    EXPECT_TRUE(bob->answerWith("oppout", 10s)) << "its presence lapsed";
}

TEST_F(GatewayMatchTest, AServerThatStandsStillForAWhileCostsOnlyDelay) {
    const auto ann = signedIn("ann");
    const auto bob = signedIn("bob");
    meet(*ann, *bob);
    server().pause();
    // Sent while redis stands still: the message has to wait for the server and must not be lost.
    sendCommand(*ann, kPing);
    std::this_thread::sleep_for(1s);  // the stall itself, not a wait for a result
    server().resume();
    EXPECT_TRUE(bob->answerWith("ping", 10s));
    sendCommand(*bob, sendText("pingack"));
    EXPECT_TRUE(ann->answerWith("pingack", 10s));
    // Waits on after the stall, since a game wrongly taken for lost would be reported only some
    // time later.
    EXPECT_FALSE(ann->answerWith("oppout", 2s));
}

class GatewayRulesTest : public GatewayTest {};

TEST_F(GatewayRulesTest, ADeviceIsItsKeyAndAnotherKeyIsRefused) {
    { const auto ann = hello("ann"); }
    const auto mallory = rawGame();
    // Uses Ann's id and name with another device's key, so the key is the only thing that can give
    // the sender away.
    ASSERT_TRUE(mallory->send(wire::Hello{idOf("ann"), deviceKeyOf("mallory"), "ann", ""}));
    EXPECT_EQ(refusalOf(*mallory), wire::Refusal::BadDevice);
    EXPECT_TRUE(hello("ann")) << "the right key still signs on";
}

// A device check the server could not answer is no proof against the device: it is told to
// come back, not that its key is wrong (which would keep it offline for good).
TEST_F(GatewayRulesTest, ADeviceCheckThatFailsIsNoRefusalOfTheDevice) {
    const auto redis = connect();
    // Turns the device entry into a hash, on which redis commands for other types fail with an
    // error. The gateway thus meets a failed check and not a missing or different key.
    ASSERT_TRUE(redis->command({"HSET", keys::player(idOf("ann"), "device"), "x", "y"}).ok());
    const auto ann = rawGame();
    ASSERT_TRUE(ann->send(wire::Hello{idOf("ann"), deviceKeyOf("ann"), "ann", ""}));
    EXPECT_EQ(refusalOf(*ann), wire::Refusal::TooBusy);
}

TEST_F(GatewayRulesTest, TokensThatAreForgedExpiredOrOfAnEndedSessionAreRefused) {
    std::string token;
    {
        const auto ann = signedIn("ann", &token);
        ann->leave();
    }
    std::this_thread::sleep_for(200ms);  // lets the gateway take the close in
    const std::string secret = quickSettings().secret;
    // The session id is the 32 characters from offset 33 of the token, so a change to the token's
    // layout has to be followed here.
    const std::string session = token.substr(33, 32);
    // Beside the ended token and plain nonsense, the cases vary the secret, the expiry, the player
    // and the last character. That character becomes "1" if it was "0" and "0" otherwise, so it
    // differs whatever it was.
    const std::string cases[] = {
        token,  // the session ended with the normal close
        tokenSignedWith(std::string(64, 'x'), idOf("ann"), session,
                        std::chrono::system_clock::now() + 1h),
        tokenSignedWith(secret, idOf("ann"), session, std::chrono::system_clock::now() - 1s),
        tokenSignedWith(secret, idOf("bob"), session, std::chrono::system_clock::now() + 1h),
        token.substr(0, token.size() - 1) + (token.back() == '0' ? "1" : "0"),
        "nonsense",
    };
    for (const std::string& replayed : cases) {
        // Every token gets a connection of its own, so one refusal cannot colour the next.
        const auto game = rawGame();
        ASSERT_TRUE(game->send(wire::Resume{replayed, "ann", "", "", ""}));
        EXPECT_EQ(refusalOf(*game), wire::Refusal::BadToken) << replayed;
    }
}

TEST_F(GatewayRulesTest, ClientsOverALimitAreToldAndCutOffAndTheOthersMatchGoesOn) {
    const auto ann = signedIn("ann");
    const auto bob = signedIn("bob");
    meet(*ann, *bob);
    struct Case {
        const char* what;
        std::function<void(RawGame&)> misbehave;
        wire::Refusal refusal;
    };
    const Case cases[] = {
        {"a command before hello",
         [](RawGame& game) { game.send(wire::Command{R"({"command": "googlelogin"})"}); },
         wire::Refusal::NotSignedIn},
        {"a frame that is none", [](RawGame& game) { game.send("{\"op\": \"shout\"}"); },
         wire::Refusal::Malformed},
        {"an oversize frame",
         [](RawGame& game) {
             // The filler alone is as long as the largest frame allowed, so the JSON around it
             // pushes the frame over the limit whatever that constant is.
             game.send(wire::Command{"{\"command\": \"sendmessage\", \"ret_msg\": \"" +
                                     std::string(wire::kMaxFrameBytes, 'x') + "\"}"});
         },
         wire::Refusal::TooLarge},
        {"a flood of frames",
         [](RawGame& game) {
             for (int i = 0; i < 200; ++i) {
                 game.send(wire::Command{kPing});
             }
         },
         wire::Refusal::TooFast},
    };
    for (const Case& c : cases) {
        // Only the first case may come without a hello. The others sign on, so that they are
        // refused for what they send and not for being unknown.
        const auto mallory = c.refusal == wire::Refusal::NotSignedIn ? rawGame() : hello("mallory");
        c.misbehave(*mallory);
        EXPECT_EQ(refusalOf(*mallory), c.refusal) << c.what;
        // The refusal is not enough: the gateway must also close the connection.
        EXPECT_TRUE(mallory->closedWithin(5s)) << c.what;
    }
    // Ann and Bob share the gateway with all the offenders, and their match must still relay.
    sendCommand(*ann, kPing);
    EXPECT_TRUE(bob->answerWith("ping"));
}

TEST_F(GatewayRulesTest, APlayerSendsOnlyIntoItsOwnMatch) {
    const auto ann = signedIn("ann");
    const auto bob = signedIn("bob");
    meet(*ann, *bob);
    const auto carol = signedIn("carol");
    const auto dave = signedIn("dave");
    meet(*carol, *dave);
    // Whatever the frame names, a message goes to the sender's opponent.
    sendCommand(*carol, R"({"command": "sendmessage", "match": "1", "to": ")" + idOf("ann") +
                            R"(", "ret_msg": "{\"command\": \"forged\"}"})");
    EXPECT_TRUE(dave->answerWith("forged"));
    EXPECT_FALSE(ann->answerWith("forged", 1s));
    // The wait for Ann has already given a stray message a second to arrive, so a short one will
    // do for Bob.
    EXPECT_FALSE(bob->answerWith("forged", 100ms));
}

TEST_F(GatewayRulesTest, PushesWrittenToTheServerByAnyoneElseAreNotTakenOnTrust) {
    const auto ann = signedIn("ann");
    const auto bob = signedIn("bob");
    meet(*ann, *bob);
    const auto redis = connect();
    const std::string channel = "gridora:gw:" + gateway().id();
    // A push for a made-up session, and texts that are no pushes, change nothing.
    for (const std::string& forged :
         {pushText({Push::Kind::Out, idOf("bob"), std::string(32, 'a'), "1", {}, {}}),
          std::string("o ") + idOf("bob"), std::string("m nonsense")}) {
        // The first text is well formed but names a session that is not Bob's, and the others do
        // not parse as pushes. If any were believed, Bob would be told that his opponent left.
        redis->command({"PUBLISH", channel, forged});
    }
    sendCommand(*ann, kPing);
    EXPECT_TRUE(bob->answerWith("ping"));
    EXPECT_FALSE(bob->answerWith("oppout", 500ms));
}

TEST_F(GatewayRulesTest, AnAddressHoldsALimitedNumberOfConnections) {
    // The limit is set on a gateway of its own, leaving the fixture's gateway with its usual
    // settings.
    std::unique_ptr<Gateway> strict =
        startGateway([](GatewaySettings& settings) { settings.limits.connectionsPerAddress = 2; });
    ASSERT_NE(strict, nullptr);
    const auto first = rawGame(strict->port());
    const auto second = rawGame(strict->port());
    const auto third = rawGame(strict->port());
    ASSERT_TRUE(third);
    // All three come from loopback and so share one address. The third is over the limit of 2 and
    // is refused before it sends anything.
    EXPECT_EQ(refusalOf(*third), wire::Refusal::TooManyConnections);
    // The connections within the limit stay usable after the refusal: the first can still sign on.
    ASSERT_TRUE(first->send(wire::Hello{idOf("ann"), deviceKeyOf("ann"), "ann", ""}));
    const std::optional<wire::ServerFrame> welcome = first->next();
    EXPECT_TRUE(welcome && std::holds_alternative<wire::Welcome>(*welcome));
}

}  // namespace
}  // namespace gridora::gateway::testing
