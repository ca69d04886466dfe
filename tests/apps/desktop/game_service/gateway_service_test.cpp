// The game service as the desktop game has it: its gateway client, the test's gateway and
// redis-server. Sign-in, matchmaking, the relay, leaderboards, achievements, the cloud copy,
// invitations, and what a forger can put into the server.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "apps/desktop/game_service/gateway_client.h"
#include "apps/gateway/store/matches.h"
#include "apps/gateway/store/presence.h"
#include "apps/gateway/store/pushes.h"
#include "apps/gateway/store/service_keys.h"
#include "gridora/util/json_text.h"
#include "tests/apps/desktop/game_service/service_fixture.h"

namespace gridora::desktop::game_service::testing {
namespace {

using namespace std::chrono_literals;
using gateway::kMaxMessageBytes;
using gateway::MatchEntry;
using gateway::Matches;
using gateway::Matchmaker;
using gateway::MatchPlayer;
using gateway::MatchRecord;
using gateway::Presences;
using gateway::RedisConnection;
using gateway::Rule;
using gateway::StreamRead;
namespace keys = gateway::keys;

// The entries for side of a match, once there are some (the gateway writes them a moment after
// it took what made them).
StreamRead<MatchEntry> awaitEntries(RedisConnection& redis, const std::string& matchId,
                                    std::size_t side) {
    StreamRead<MatchEntry> read;
    // Up to 2000 tries with 10 ms between them, so about 20 s at most. Each try reads from the
    // start of the stream, and after the last one the result is simply empty, which is why callers
    // check its size.
    for (int tries = 0; tries < 2000 && read.items.empty(); ++tries) {
        read = Matches::readEntries(redis, matchId, side, "0-0");
        if (read.items.empty()) {
            std::this_thread::sleep_for(10ms);
        }
    }
    return read;
}

// The name is set last, so it wins over a member called "command" in the given ones.
std::string commandText(const std::string& name, const Json::Value& members = Json::objectValue) {
    Json::Value command = members;
    command["command"] = name;
    return json::styled(command);
}

// The message travels as text inside ret_msg, so it is encoded twice. It need not be an object,
// which lets a test send a bare string.
std::string peerCommand(const Json::Value& message) {
    Json::Value members(Json::objectValue);
    members["ret_msg"] = json::styled(message);
    return commandText("sendmessage", members);
}

// The number lets the receiving side tell messages apart and check their order.
Json::Value numbered(int n) {
    Json::Value message(Json::objectValue);
    message["command"] = "msg_test";
    message["n"] = n;
    return message;
}

// Adds direct looks into the store to the clients of the base fixture, so a test can compare what
// the game hears with what the gateway has kept.
class GameServiceTest : public ServiceTest {
protected:
    // Both sign in and ask for a match of the same rule; waits until both are in it.
    void pair(Client& first, Client& second, const std::string& start = "startmatch") {
        // Both clients must be signed in already. The first is in the queue before the second
        // asks, so it is the second's request that makes the match, which fixes who is side a.
        first.send(commandText(start));
        first.settle();  // the request has run: first waits in the queue
        second.send(commandText(start));
        ASSERT_TRUE(first.answers.waitFor(roomEvent("setopp")));
        ASSERT_TRUE(second.answers.waitFor(roomEvent("setopp")));
    }

    // For commands with a single text as reply. It is copied into a string because the reply
    // itself is gone at the end of the statement.
    std::string stored(const std::vector<std::string>& command) {
        return std::string(connect()->command(command).text());
    }

    // The session the client is signed in with.
    std::string sessionOf(const Client& client) {
        // Read from the store, not from the client, so it is the session the gateway holds for the
        // player; empty if there is none.
        const auto held = Presences::parse(stored({"GET", keys::player(client.id, "session")}));
        return held ? held->session : "";
    }
};

TEST_F(GameServiceTest, SignInTakesTheProfileAndAnswersAtOnceAndLater) {
    auto ann = client("ann");
    // The immediate answer says only that the command was accepted. The outcome of the sign-in
    // comes later as an answer of its own, awaited below.
    const std::string immediate = ann->service->command(commandText("googlelogin"));
    Json::Value answer;
    ASSERT_TRUE(json::parse(immediate, answer));
    EXPECT_EQ(answer["ret_code"].asString(), "0");
    ASSERT_TRUE(ann->answers.waitFor(command("googlelogin", "0")));
    // The sign-in leaves three things in the store: the profile, a session token, and an entry
    // leading from the name back to the id, by which an invitation can find the player.
    EXPECT_EQ(stored({"HGET", keys::player(ann->id, "profile"), "name"}), "ann");
    EXPECT_TRUE(keys::isToken(sessionOf(*ann)));
    EXPECT_EQ(stored({"GET", keys::playerName("ann")}), ann->id);

    ann->send(commandText("googlelogout"));
    ASSERT_TRUE(ann->answers.waitFor(command("googlelogout", "0")));
    // Signing out removes the session, so the read finds nothing.
    EXPECT_EQ(stored({"GET", keys::player(ann->id, "session")}), "");
}

TEST_F(GameServiceTest, SignsInAtStartWhenAsked) {
    GatewayClientSettings settings = settingsOf("ann");
    // No googlelogin is sent in this test, so the answer can only come from the setting.
    settings.signInAtStart = true;
    auto ann = client("ann", settings);
    EXPECT_TRUE(ann->answers.waitFor(command("googlelogin", "0")));
}

TEST_F(GameServiceTest, APairedMatchIntroducesBothPlayers) {
    auto ann = signedIn("ann");
    auto bob = signedIn("bob");
    pair(*ann, *bob);
    // Run once from each side, since both must get the same introduction with the roles exchanged.
    for (Client* side : {ann.get(), bob.get()}) {
        Client* other = side == ann.get() ? bob.get() : ann.get();
        const std::vector<Answer> answers = side->answers.all();
        std::vector<std::string> events;
        for (const Answer& answer : answers) {
            // Keeps just the events of the room and the peer's messages, which carry their names
            // in different members; sign-in answers would otherwise stand in the list.
            if (answer.command == "onsetdata" || answer.command == "onmessage") {
                events.push_back(answer.command == "onsetdata"
                                     ? json::stringMember(answer.payload, "setdatacom")
                                     : json::stringMember(answer.payload, "command"));
            }
        }
        // The order is part of what is checked: a player's own data first, then the opponent's,
        // and setopp last.
        EXPECT_EQ(events, (std::vector<std::string>{"setmy", "sendmydata", "setopp"}));
        const auto mine = std::ranges::find_if(answers, roomEvent("setmy"));
        EXPECT_EQ(json::stringMember(mine->payload, "id"), side->id);
        EXPECT_EQ(json::stringMember(mine->payload, "parid"), side->id);
        EXPECT_EQ(json::stringMember(mine->payload, "name"), side->name);
        // Neither side sends sendmydata in this test; the service supplies it in the form of a
        // message from the opponent.
        const auto theirs = std::ranges::find_if(answers, peerMessage("sendmydata"));
        EXPECT_EQ(json::stringMember(theirs->payload, "parid"), other->id);
        EXPECT_EQ(json::stringMember(theirs->payload, "realname"), other->name);
        const auto opp = std::ranges::find_if(answers, roomEvent("setopp"));
        EXPECT_EQ(json::stringMember(opp->payload, "name"), other->name);
    }
}

TEST_F(GameServiceTest, TheRulesHaveQueuesOfTheirOwn) {
    auto ann = signedIn("ann");
    auto bob = signedIn("bob");
    auto cid = signedIn("cid");
    ann->send(commandText("startmatch"));
    bob->send(commandText("startmatch33"));
    // Ann and bob are both in their queues before cid asks, so cid has the choice of two waiting
    // players and must get the one of the same rule.
    ann->settle();
    bob->settle();
    cid->send(commandText("startmatch33"));
    ASSERT_TRUE(cid->answers.waitFor(roomEvent("setopp")));
    ASSERT_TRUE(bob->answers.waitFor(roomEvent("setopp")));
    EXPECT_EQ(ann->answers.count(roomEvent("setopp")), 0u);
    const std::unique_ptr<RedisConnection> redis = connect();
    // One player is left in the free queue, and the next check shows that it is ann.
    EXPECT_EQ(redis->command({"ZCARD", keys::queue("free")}).integer(), 1);
    EXPECT_EQ(redis->command({"ZSCORE", keys::queue("free"), ann->id}).isNil(), false);
}

TEST_F(GameServiceTest, AskingTwiceOrForTheOtherRuleStillPairsOnce) {
    auto ann = signedIn("ann");
    auto bob = signedIn("bob");
    auto cid = signedIn("cid");
    auto dan = signedIn("dan");
    // The last request counts: ann ends up waiting for rule 33 only, once.
    ann->send(commandText("startmatch"));
    ann->send(commandText("startmatch"));
    ann->send(commandText("startmatch33"));
    ann->settle();
    // Had ann's earlier requests left her in the free queue, bob would be paired with her here.
    // Instead he waits, cid gets ann, and dan gets bob.
    bob->send(commandText("startmatch"));
    bob->settle();
    cid->send(commandText("startmatch33"));
    ASSERT_TRUE(cid->answers.waitFor(roomEvent("setopp")));
    ASSERT_TRUE(ann->answers.waitFor(roomEvent("setopp")));
    dan->send(commandText("startmatch"));
    ASSERT_TRUE(dan->answers.waitFor(roomEvent("setopp")));
    ASSERT_TRUE(bob->answers.waitFor(roomEvent("setopp")));
    // Gives a second, mistaken pairing time to show before the count.
    ann->settle();
    EXPECT_EQ(ann->answers.count(roomEvent("setopp")), 1u);
    const auto opp = ann->answers.all();
    EXPECT_EQ(json::stringMember(std::ranges::find_if(opp, roomEvent("setopp"))->payload, "name"),
              "cid");
    const std::unique_ptr<RedisConnection> redis = connect();
    // Empty queues show that no entry of ann's earlier requests was left behind for a later player
    // to be paired with.
    EXPECT_EQ(redis->command({"ZCARD", keys::queue("free")}).integer(), 0);
    EXPECT_EQ(redis->command({"ZCARD", keys::queue("33")}).integer(), 0);
}

// A pairing that won the race against the player's change of rule brings the rule no longer
// wanted, and is refused, so the player is never in it.
TEST_F(GameServiceTest, APairingOfTheRuleNoLongerWantedIsRefused) {
    auto ann = signedIn("ann");
    ann->send(commandText("startmatch33"));
    ann->settle();
    const std::string session = sessionOf(*ann);
    // A match made up by the test, as a pairing for the free rule would have made it, while ann
    // waits for 33. Her real session is in it, so the notice is truly meant for her.
    MatchRecord match;
    match.id = "77";
    match.players = {MatchPlayer{idOf("zed"), "zed", idOf("zed's session")},
                     MatchPlayer{ann->id, "ann", session}};
    const std::unique_ptr<RedisConnection> redis = connect();
    // Zed does not exist and has no presence, hence nullopt; ann's presence is read from the store
    // so that the announcement can reach her.
    ASSERT_TRUE(Matches::announce(*redis, match, {std::nullopt, Presences::of(*redis, ann->id)}));
    // Side 0 is zed, the first of the match's players, so these are the entries he would read.
    const StreamRead<MatchEntry> out = awaitEntries(*redis, match.id, 0);
    ASSERT_EQ(out.items.size(), 1u);
    EXPECT_EQ(out.items[0].kind, MatchEntry::Kind::Out) << "zed hears that ann left";
    ann->settle();
    EXPECT_EQ(ann->answers.count(roomEvent("setopp")), 0u);
    EXPECT_FALSE(redis->command({"ZSCORE", keys::queue("33"), ann->id}).isNil())
        << "still waiting for the rule it wants";
}

TEST_F(GameServiceTest, MessagesArriveInOrderAndLeavingTellsBothSides) {
    auto ann = signedIn("ann");
    auto bob = signedIn("bob");
    pair(*ann, *bob);
    // Within what a player may send at once.
    constexpr int kMessages = 30;
    // Sent without waiting between them, so that the order is put to the test.
    for (int n = 0; n < kMessages; ++n) {
        ann->send(peerCommand(numbered(n)));
    }
    for (int n = 0; n < kMessages; ++n) {
        const std::optional<Answer> got = bob->answers.waitFor(peerMessage("msg_test"));
        ASSERT_TRUE(got);
        // A lost, repeated or swapped message makes n differ from the loop's count. A message
        // without n reads as -1, which equals none of 0 to 29.
        EXPECT_EQ(json::intMember(got->payload, "n", -1), n);
    }
    EXPECT_EQ(ann->answers.count(peerMessage("msg_test")), 0u) << "nobody hears its own";
    ann->send(commandText("leavematch"));
    EXPECT_TRUE(ann->answers.waitFor(roomEvent("myoutend")));
    EXPECT_TRUE(bob->answers.waitFor(roomEvent("oppout")));
    bob->send(peerCommand(numbered(99)));
    // Bob settles first, so his late message has been dealt with before ann is checked for it.
    bob->settle();
    ann->settle();
    EXPECT_EQ(ann->answers.count(peerMessage("msg_test")), 0u) << "the match is over";
}

// Many commands at once, as after a long time away, all arrive once and in order: the client
// keeps to the pace the gateway takes.
TEST_F(GameServiceTest, ABurstOfCommandsKeepsToTheGatewaysRate) {
    auto ann = signedIn("ann");
    auto bob = signedIn("bob");
    pair(*ann, *bob);
    constexpr int kMessages = 60;  // past the gateway's burst
    for (int n = 0; n < kMessages; ++n) {
        // The whole burst is handed over at once; the pacing has to come from the client, as the
        // test does not wait between sends.
        ann->send(peerCommand(numbered(n)));
    }
    for (int n = 0; n < kMessages; ++n) {
        const std::optional<Answer> got = bob->answers.waitFor(peerMessage("msg_test"));
        ASSERT_TRUE(got) << "message " << n;
        EXPECT_EQ(json::intMember(got->payload, "n", -1), n);
    }
    EXPECT_TRUE(ann->service->connected());
}

TEST_F(GameServiceTest, LeaderboardsKeepEachPlayersBest) {
    auto ann = signedIn("ann");
    auto bob = signedIn("bob");
    // Of these 700 must stay: 300 is lower than the 500 before it, and -5 comes last without
    // replacing anything.
    for (const int score : {500, 300, 700, -5}) {
        Json::Value value(Json::objectValue);
        value["value"] = score;
        ann->send(commandText("changeleaderboard1", value));
    }
    Json::Value bobs(Json::objectValue);
    bobs["value"] = 600;
    bob->send(commandText("changeleaderboard1", bobs));
    // The 9 goes to board 3 and, next, to board 4, which is not in the table. The report without a
    // value after that must leave bob's 600 as it is.
    bobs["value"] = 9;
    bob->send(commandText("changeleaderboard3", bobs));
    bob->send(commandText("changeleaderboard4", bobs));
    bob->send(commandText("changeleaderboard1"));
    // Ann asks over a connection of her own, so bob's reports must be stored before she does.
    bob->settle();
    ann->send(commandText("googleleaderboard"));
    const std::optional<std::string> table = ann->shown.waitFor("Leaderboards");
    ASSERT_TRUE(table);
    // Board 2 got no score here, so it shows the text for an empty board between the other two.
    EXPECT_EQ(*table,
              "Leaderboards\n\n"
              "Five in a row: points\n1. ann  700\n2. bob  600\n\n"
              "Online: wins x 3 + draws\nNo scores yet\n\n"
              "Noughts and crosses: best run\n1. bob  9");
}

TEST_F(GameServiceTest, AchievementsAreStoredAndShown) {
    auto ann = signedIn("ann");
    // The progress reports 2 and then 1 must leave 2, neither the last value nor the sum of 3. The
    // malformed key and the negative count must leave no trace in the list.
    const std::vector<std::pair<std::string, int>> reports = {
        {"achievement_multi_win_1", 1},
        {"achievement_multi_win_10000_progress", 2},
        {"achievement_multi_win_10000_progress", 1},
        {"Not A Key", 1},
        {"achievement_single_win_1", -1},
    };
    for (const auto& [key, count] : reports) {
        Json::Value members(Json::objectValue);
        members["value"] = key;
        members["subvalue"] = count;
        ann->send(commandText("unlockachivement", members));
    }
    ann->send(commandText("googleachivement"));
    const std::optional<std::string> shown = ann->shown.waitFor("Achievements");
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, "Achievements\nmulti win 1\nmulti win 10000: 2");
}

TEST_F(GameServiceTest, TheCloudCopyComesBackAtTheNextSignIn) {
    const std::string record = R"({"m_win": 5, "m_draw": 1, "m_lose": 2})";
    {
        // The inner scope ends the first client, so that the sign-in after it is a new one.
        auto ann = signedIn("ann");
        Json::Value members(Json::objectValue);
        members["value"] = record;
        ann->send(commandText("changejavadata", members));
        members["value"] = "not a record";
        ann->send(commandText("changejavadata", members));
        // Valid JSON, but 3002 bytes long. Neither this nor the text before it may replace the
        // good record.
        members["value"] = std::string(3000, ' ') + "{}";
        ann->send(commandText("changejavadata", members));
        ann->settle();
        EXPECT_EQ(ann->answers.count(roomEvent("checksavedata")), 0u) << "no copy yet";
    }
    auto ann = signedIn("ann");
    const std::optional<Answer> check = ann->answers.waitFor(roomEvent("checksavedata"));
    ASSERT_TRUE(check);
    // The text must come back exactly as it was sent, spaces included.
    EXPECT_EQ(json::stringMember(check->payload, "value"), record);
}

TEST_F(GameServiceTest, AnInvitationFoundAtSignInJoinsTheMatchWhenAccepted) {
    signedIn("bob").reset();  // bob has signed in once, so his name is known
    GatewayClientSettings inviting = settingsOf("ann");
    inviting.inviteName = "bob";
    auto ann = signedIn("ann", inviting);
    ann->send(commandText("googleinvite"));
    EXPECT_TRUE(ann->shown.waitFor("Invitation sent to bob."));
    // The invitation is stored before bob's client starts, so he finds it at sign-in and does not
    // hear of it while online.
    ann->settle();

    GatewayClientSettings atStart = settingsOf("bob");
    atStart.signInAtStart = true;
    auto bob = client("bob", atStart);
    ASSERT_TRUE(bob->answers.waitFor(command("googlelogin", "0")));
    // An invitation found by a sign-in at start comes as gcminviteed and is accepted with
    // gcminviteedok; one that reaches a player online uses googleinviteed and googleinviteedok.
    ASSERT_TRUE(bob->answers.waitFor(command("gcminviteed")));
    bob->send(commandText("gcminviteedok"));
    ASSERT_TRUE(bob->answers.waitFor(roomEvent("setopp")));
    const std::optional<Answer> opp = ann->answers.waitFor(roomEvent("setopp"));
    ASSERT_TRUE(opp);
    EXPECT_EQ(json::stringMember(opp->payload, "name"), "bob");
    // A message that gets through shows that the two are in one match, not merely told so.
    ann->send(peerCommand(numbered(1)));
    EXPECT_TRUE(bob->answers.waitFor(peerMessage("msg_test")));
}

TEST_F(GameServiceTest, AnInvitationReachesAPlayerOnlineAndTheTitleAtSignIn) {
    auto bob = signedIn("bob");
    GatewayClientSettings inviting = settingsOf("ann");
    inviting.inviteName = "bob";
    auto ann = signedIn("ann", inviting);
    ann->send(commandText("googleinvite"));
    ASSERT_TRUE(bob->answers.waitFor(command("googleinviteed")));
    EXPECT_TRUE(bob->shown.waitFor("ann invites you to a match."));

    // Looking at an invitation does not use it up: it is offered again here, and once more after
    // the new sign-in below.
    bob->send(commandText("googleinviteview"));
    EXPECT_TRUE(bob->shown.waitFor("ann invites you to a match."));
    ASSERT_TRUE(bob->answers.waitFor(command("googleinviteed")));

    // Signed in again from the title: the title takes it at once.
    bob->send(commandText("googlelogout"));
    bob->send(commandText("googlelogin"));
    ASSERT_TRUE(bob->answers.waitFor(command("googleinviteed")));
    bob->send(commandText("googleinviteedok"));
    EXPECT_TRUE(bob->answers.waitFor(roomEvent("setopp")));
    EXPECT_TRUE(ann->answers.waitFor(roomEvent("setopp")));
}

TEST_F(GameServiceTest, AWithdrawnInvitationIsNoLongerOffered) {
    auto bob = signedIn("bob");
    GatewayClientSettings inviting = settingsOf("ann");
    inviting.inviteName = "bob";
    auto ann = signedIn("ann", inviting);
    ann->send(commandText("googleinvite"));
    ASSERT_TRUE(bob->answers.waitFor(command("googleinviteed")));
    // Asking for a match of her own withdraws ann's invitation; settling makes sure that this has
    // happened before bob accepts.
    ann->send(commandText("startmatch"));
    ann->settle();
    bob->send(commandText("googleinviteedok"));
    // Sent after the acceptance on the same connection, so its answer also shows that the
    // acceptance has been dealt with.
    bob->send(commandText("googleinviteview"));
    EXPECT_TRUE(bob->shown.waitFor("No invitations."));
    // Ann is waiting in the queue by now, but accepting a withdrawn invitation must not pair bob
    // with her.
    EXPECT_EQ(bob->answers.count(roomEvent("setopp")), 0u);
    EXPECT_EQ(ann->answers.count(roomEvent("setopp")), 0u);
}

// Three reasons for a refusal: ann has neither a name set nor a past opponent, cid names himself,
// and dan names a player who has never signed in.
TEST_F(GameServiceTest, InvitingNeedsSomebodyElse) {
    auto ann = signedIn("ann");
    ann->send(commandText("googleinvite"));
    EXPECT_TRUE(ann->shown.waitFor("Nobody to invite yet"));
    GatewayClientSettings self = settingsOf("cid");
    self.inviteName = "cid";
    auto cid = signedIn("cid", self);
    cid->send(commandText("googleinvite"));
    EXPECT_TRUE(cid->shown.waitFor("You cannot invite yourself."));
    GatewayClientSettings unknown = settingsOf("dan");
    unknown.inviteName = "nobody";
    auto dan = signedIn("dan", unknown);
    dan->send(commandText("googleinvite"));
    EXPECT_TRUE(dan->shown.waitFor("Nobody named nobody"));
}

TEST_F(GameServiceTest, TheLastOpponentIsInvitedByDefault) {
    auto ann = signedIn("ann");
    auto bob = signedIn("bob");
    pair(*ann, *bob);
    // Ann's settings name nobody, so the invitation must go to bob, whom the match left as her
    // last opponent. Waiting for his oppout makes sure that the match is over for both.
    ann->send(commandText("leavematch"));
    ASSERT_TRUE(bob->answers.waitFor(roomEvent("oppout")));
    ann->send(commandText("googleinvite"));
    EXPECT_TRUE(ann->shown.waitFor("Invitation sent to bob."));
    EXPECT_TRUE(bob->answers.waitFor(command("googleinviteed")));
}

TEST_F(GameServiceTest, PlayerActionsNeedASignInAndReportsAreDropped) {
    auto ann = client("ann");
    // Actions the player is waiting on must be answered with an error, whereas the reports further
    // down are dropped without a word.
    for (const char* action : {"startmatch", "startmatch33", "googleleaderboard",
                               "googleachivement", "googleinvite", "googleinviteview"}) {
        ann->send(commandText(action));
        EXPECT_TRUE(ann->answers.waitFor(command("onerror", "1"))) << action;
    }
    Json::Value score(Json::objectValue);
    score["value"] = 100;
    ann->send(commandText("changeleaderboard1", score));
    ann->send(commandText("leavematch"));
    ann->send(peerCommand(numbered(1)));
    // Ann is not signed in, hence false. The settling itself ends in a sign-out answer, which
    // makes seven with the six refusals.
    ann->settle(false);
    EXPECT_EQ(ann->answers.all().size(), 7u) << "six refusals and the sign-out";
    EXPECT_EQ(connect()->command({"ZCARD", keys::leaderboard(1)}).integer(), 0);
}

TEST_F(GameServiceTest, TextsThatAreNoCommandsAreRefusedAtOnce) {
    auto ann = client("ann");
    // Each fails to be an object with a text as its command: two are no JSON, one is an array, one
    // has a number there, and one lacks the member.
    for (const char* text : {"", "not json", "[1, 2]", R"({"command": 7})", R"({"value": 1})"}) {
        Json::Value answer;
        ASSERT_TRUE(json::parse(ann->service->command(text), answer)) << text;
        EXPECT_EQ(answer["ret_code"].asString(), "1") << text;
    }
    Json::Value unknown;
    // An unknown command in good form is accepted at once and then has no effect; it adds no
    // answer to the count below.
    json::parse(ann->service->command(commandText("nosuchcommand")), unknown);
    EXPECT_EQ(unknown["ret_code"].asString(), "0");
    ann->settle(false);
    EXPECT_EQ(ann->answers.all().size(), 1u) << "only the sign-out";
}

// What another player can put into the server is checked before it reaches the game: only
// well-formed messages of the player's own match are relayed.
TEST_F(GameServiceTest, ForgedAndMalformedEntriesAreNotRelayed) {
    auto ann = signedIn("ann");
    auto bob = signedIn("bob");
    pair(*ann, *bob);
    // bob's request made match 1, so bob is its side a and ann reads side b's stream.
    const std::string stream = keys::match("1", "to:b");
    const std::string valid = json::styled(numbered(7));
    // Written straight into the stream ann is read from, past the checks on sending. The third is
    // good JSON, but its leading spaces make it longer than kMaxMessageBytes; others have an
    // unknown kind or no body.
    const std::vector<std::vector<std::string>> forged = {
        {"XADD", stream, "*", "kind", "msg", "body", "not json"},
        {"XADD", stream, "*", "kind", "msg", "body", "[1]"},
        {"XADD", stream, "*", "kind", "msg", "body", std::string(kMaxMessageBytes, ' ') + valid},
        {"XADD", stream, "*", "kind", "shout", "body", valid},
        {"XADD", stream, "*", "kind", "msg"},
        {"XADD", stream, "*", "kind", "wake"},
    };
    const std::unique_ptr<RedisConnection> redis = connect();
    for (const auto& entry : forged) {
        ASSERT_TRUE(redis->command(entry).ok());
    }
    // Comes behind the forged entries in the same stream, so if ann's first message is number 8,
    // they were all passed over.
    bob->send(peerCommand(numbered(8)));
    const std::optional<Answer> got = ann->answers.waitFor(peerMessage("msg_test"));
    ASSERT_TRUE(got);
    EXPECT_EQ(json::intMember(got->payload, "n"), 8) << "the forged ones were skipped";
    // Now the sending side: a bare string and a message over the limit go through bob's own
    // client, and number 10 after them must be the next thing ann hears.
    bob->send(peerCommand(Json::Value("a string, no object")));
    Json::Value longMessage = numbered(9);
    longMessage["pad"] = std::string(kMaxMessageBytes, 'x');
    bob->send(peerCommand(longMessage));
    bob->send(peerCommand(numbered(10)));
    const std::optional<Answer> last = ann->answers.waitFor(peerMessage("msg_test"));
    ASSERT_TRUE(last);
    EXPECT_EQ(json::intMember(last->payload, "n"), 10);
    EXPECT_EQ(ann->answers.count(peerMessage("msg_test")), 2u);
    // The bad entries must not have ended the match either.
    EXPECT_EQ(ann->answers.count(roomEvent("oppout")), 0u);
}

// Notices are taken in order; a match the player did not ask for is refused, which tells its
// other player, and that is where the test knows the ones before it were taken.
TEST_F(GameServiceTest, ForgedAndMalformedNoticesChangeNothing) {
    auto ann = signedIn("ann");
    const std::string session = sessionOf(*ann);
    MatchRecord unasked;
    unasked.id = "5";
    unasked.players = {MatchPlayer{idOf("zed"), "zed", idOf("zed's session")},
                       MatchPlayer{ann->id, "ann", session}};
    // Copied once unasked is filled in, so it differs in its id and in ann's session alone: a
    // notice in her list that belongs to another session.
    MatchRecord elsewhere = unasked;
    elsewhere.id = "6";
    elsewhere.players[1].session = idOf("another session");
    const std::string notices = keys::notices(session);
    // The order matters: the unasked match stands last, so the reply to it shows that the entries
    // before it in this list have been taken.
    const std::vector<std::vector<std::string>> forged = {
        {"RPUSH", keys::player(ann->id, "inbox"), "invite 1"},
        {"RPUSH", keys::player(ann->id, "inbox"), "invite 1}x"},
        {"RPUSH", notices, "garbage"},
        {"RPUSH", notices, R"({"id": "3", "rule": "free")"},
        {"RPUSH", notices, Matches::noticeText(elsewhere)},
        {"RPUSH", notices, "invite 2"},
        {"RPUSH", notices, Matches::noticeText(unasked)},
    };
    const std::unique_ptr<RedisConnection> redis = connect();
    for (const auto& entry : forged) {
        ASSERT_TRUE(redis->command(entry).ok());
    }
    // As a pairing tells the gateway.
    redis->command(
        {"PUBLISH", keys::pushChannel(gateway().id()),
         gateway::pushText({gateway::Push::Kind::Notice, ann->id, session, {}, {}, {}})});
    // Match 5 names ann's real session, so it is refused with a word to zed, who is side 0.
    const StreamRead<MatchEntry> out = awaitEntries(*redis, "5", 0);
    ASSERT_EQ(out.items.size(), 1u);
    EXPECT_EQ(out.items[0].kind, MatchEntry::Kind::Out);
    EXPECT_EQ(redis->command({"XLEN", keys::match("6", "to:a")}).integer(), 0)
        << "another session's match is none of this one's business";
    ann->settle();
    EXPECT_EQ(ann->answers.count(roomEvent("setopp")), 0u);
    EXPECT_EQ(ann->answers.count(command("googleinviteed")), 0u);
}

TEST_F(GameServiceTest, ASecondSignInOfTheProfileTakesItOver) {
    auto first = signedIn("ann");
    auto second = signedIn("ann");
    // The first client is told why with an error and is then signed out; the second must notice
    // nothing of it.
    EXPECT_TRUE(first->answers.waitFor(command("onerror", "1")));
    EXPECT_TRUE(first->answers.waitFor(command("googlelogout", "0")));
    second->settle();
    EXPECT_EQ(second->answers.count(command("onerror")), 0u);
}

TEST_F(GameServiceTest, AWaitThatLapsedIsAskedAgain) {
    auto ann = signedIn("ann");
    auto bob = signedIn("bob");
    ann->send(commandText("startmatch"));
    ann->settle();
    // Renews ann's wait with a time of -1 s, so it has already run out, as if her gateway had
    // stopped renewing it.
    ASSERT_TRUE(Matchmaker::keepWaiting(
        *connect(), {ann->id, sessionOf(*ann), "ann", gateway().id(), Rule::Free, -1s}));
    bob->send(commandText("startmatch"));
    bob->settle();
    // Bob finds no one whose wait still holds, so he is queued himself and is there when ann is
    // entered again.
    EXPECT_EQ(bob->answers.count(roomEvent("setopp")), 0u) << "ann counted as gone";
    // The gateway's renewals find ann out of the queue and ask again, and bob is waiting.
    EXPECT_TRUE(ann->answers.waitFor(roomEvent("setopp")));
    EXPECT_TRUE(bob->answers.waitFor(roomEvent("setopp")));
}

TEST_F(GameServiceTest, AnUnreachableGatewayFailsTheSignIn) {
    GatewayClientSettings nowhere = settingsOf("ann");
    // No gateway listens on this port. Unlike a sign-in at start, this one is asked for by the
    // game and has to fail with an answer and a text too.
    nowhere.port = 1;
    auto ann = client("ann", nowhere);
    ann->send(commandText("googlelogin"));
    EXPECT_TRUE(ann->answers.waitFor(command("googlelogin", "1")));
    EXPECT_TRUE(ann->shown.waitFor("cannot be reached"));
}

}  // namespace
}  // namespace gridora::desktop::game_service::testing
