/*
 * Drives the game service directly, without the game, with several clients on one Redis server. A
 * client sends JSON commands and collects answers and shown texts in its logs, where waits take
 * them one by one. Heartbeats are given by hand with beat, which also serves as a barrier: once it
 * returns, the commands sent before it have run, so a test can rely on their effects or count
 * answers that must not have come. Some tests also read or write the server's keys over a
 * connection of their own, to check what is stored or to play another, possibly misbehaving,
 * player.
 */
#include "apps/desktop/game_service/game_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "apps/desktop/game_service/matches.h"
#include "apps/desktop/game_service/service_keys.h"
#include "gridora/util/json_text.h"
#include "tests/apps/desktop/game_service/redis_fixture.h"

namespace gridora::desktop::game_service::testing {
namespace {

using namespace std::chrono_literals;

// The members are copied before "command" is set, so a member of that name in the argument is
// overwritten.
std::string commandText(const std::string& name, const Json::Value& members = Json::objectValue) {
    Json::Value command = members;
    command["command"] = name;
    return json::styled(command);
}

// The message travels as text inside the command, so it is serialized twice: once into ret_msg and
// once with the whole command.
std::string peerCommand(const Json::Value& message) {
    Json::Value members(Json::objectValue);
    members["ret_msg"] = json::styled(message);
    return commandText("sendmessage", members);
}

// The number lets a test tell which of several otherwise equal messages arrived, and in what
// order.
Json::Value numbered(int n) {
    Json::Value message(Json::objectValue);
    message["command"] = "msg_test";
    message["n"] = n;
    return message;
}

class GameServiceTest : public RedisTest {
protected:
    // Both sign in and ask for a match of the same rule; waits until both are in it.
    void pair(Client& first, Client& second, const std::string& start = "startmatch") {
        // The order of the two matters: first is already waiting when second asks, so it is the
        // request of second that makes the match, and second becomes its side a.
        first.send(commandText(start));
        first.beat();  // the request has run: first waits in the queue
        second.send(commandText(start));
        // "setopp" is the last event of an introduction, so the earlier ones are in the logs when
        // these waits return.
        ASSERT_TRUE(first.answers.waitFor(roomEvent("setopp")));
        ASSERT_TRUE(second.answers.waitFor(roomEvent("setopp")));
    }

    // Uses a fresh connection, so it sees what the server holds and not what a client believes. A
    // key that does not exist reads as an empty string. The text is copied out before the
    // temporary connection goes away.
    std::string stored(const std::vector<std::string>& command) {
        return std::string(connect()->command(command).text());
    }
};

TEST_F(GameServiceTest, SignInTakesTheProfileAndAnswersAtOnceAndLater) {
    auto ann = client("ann");
    // The command answers twice: the return value says at once that it was accepted, and the
    // outlet brings the outcome later.
    const std::string immediate = ann->service->command(commandText("googlelogin"));
    Json::Value answer;
    ASSERT_TRUE(json::parse(immediate, answer));
    EXPECT_EQ(answer["ret_code"].asString(), "0");
    ASSERT_TRUE(ann->answers.waitFor(command("googlelogin", "0")));
    EXPECT_EQ(stored({"HGET", keys::player(ann->id, "profile"), "name"}), "ann");
    EXPECT_TRUE(keys::isToken(stored({"GET", keys::player(ann->id, "session")})));
    // The name leads back to the id, which is how an invitation by name can find its player.
    EXPECT_EQ(stored({"GET", keys::playerName("ann")}), ann->id);

    ann->send(commandText("googlelogout"));
    ASSERT_TRUE(ann->answers.waitFor(command("googlelogout", "0")));
    // Signing out removes the session key; a missing key reads as "".
    EXPECT_EQ(stored({"GET", keys::player(ann->id, "session")}), "");
}

TEST_F(GameServiceTest, SignsInAtStartWhenAsked) {
    GameServiceSettings settings;
    settings.signInAtStart = true;
    auto ann = client("ann", settings);
    // Nothing was sent, so this answer can only come from the setting.
    EXPECT_TRUE(ann->answers.waitFor(command("googlelogin", "0")));
}

TEST_F(GameServiceTest, APairedMatchIntroducesBothPlayers) {
    auto ann = signedIn("ann");
    auto bob = signedIn("bob");
    pair(*ann, *bob);
    for (Client* side : {ann.get(), bob.get()}) {
        Client* other = side == ann.get() ? bob.get() : ann.get();
        const std::vector<Answer> answers = side->answers.all();
        std::vector<std::string> events;
        for (const Answer& answer : answers) {
            // Other answers, such as the one to the sign-in, are left out, so the comparison below
            // covers the match events alone.
            if (answer.command == "onsetdata" || answer.command == "onmessage") {
                // The event's name sits in a different member for each kind: "setdatacom" for a
                // room event, "command" for a peer message.
                events.push_back(answer.command == "onsetdata"
                                     ? json::stringMember(answer.payload, "setdatacom")
                                     : json::stringMember(answer.payload, "command"));
            }
        }
        // The whole list is compared, so a repeated or misplaced event fails as well as a missing
        // one.
        EXPECT_EQ(events, (std::vector<std::string>{"setmy", "sendmydata", "setopp"}));
        const auto mine = std::ranges::find_if(answers, roomEvent("setmy"));
        EXPECT_EQ(json::stringMember(mine->payload, "id"), side->id);
        EXPECT_EQ(json::stringMember(mine->payload, "parid"), side->id);
        EXPECT_EQ(json::stringMember(mine->payload, "name"), side->name);
        const auto theirs = std::ranges::find_if(answers, peerMessage("sendmydata"));
        // The introduction appears to come from the opponent: parid is the other player's id here,
        // while "setmy" above carries the player's own.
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
    // Both must be in their queues before cid asks; otherwise cid could find bob's queue empty and
    // wait there itself.
    ann->beat();
    bob->beat();
    cid->send(commandText("startmatch33"));
    ASSERT_TRUE(cid->answers.waitFor(roomEvent("setopp")));
    ASSERT_TRUE(bob->answers.waitFor(roomEvent("setopp")));
    // ann was waiting longest, so a queue shared by both rules would have paired her first.
    EXPECT_EQ(ann->answers.count(roomEvent("setopp")), 0u);
    const std::unique_ptr<RedisConnection> redis = connect();
    // Only ann is left under the free rule: bob and cid asked for the other one.
    EXPECT_EQ(redis->command({"ZCARD", keys::queue("free")}).integer(), 1);
    EXPECT_EQ(redis->command({"ZSCORE", keys::queue("free"), ann->id}).isNil(), false);
}

TEST_F(GameServiceTest, AskingTwiceOrForTheOtherRuleStillPairsOnce) {
    auto ann = signedIn("ann");
    auto bob = signedIn("bob");
    auto cid = signedIn("cid");
    auto dan = signedIn("dan");
    // The second request must not queue ann twice, and the third moves her from the free queue to
    // the other, because a player waits for one rule at a time.
    ann->send(commandText("startmatch"));
    ann->send(commandText("startmatch"));
    ann->send(commandText("startmatch33"));
    ann->beat();
    // bob finds the free queue empty since ann has moved on, so he waits there for dan. Had ann
    // stayed in it, she would be paired with bob here and with cid below.
    bob->send(commandText("startmatch"));
    bob->beat();
    cid->send(commandText("startmatch33"));
    ASSERT_TRUE(cid->answers.waitFor(roomEvent("setopp")));
    ASSERT_TRUE(ann->answers.waitFor(roomEvent("setopp")));
    dan->send(commandText("startmatch"));
    ASSERT_TRUE(dan->answers.waitFor(roomEvent("setopp")));
    ASSERT_TRUE(bob->answers.waitFor(roomEvent("setopp")));
    // A second pairing of ann would be delivered by now, so the count after this beat is final.
    ann->beat();
    EXPECT_EQ(ann->answers.count(roomEvent("setopp")), 1u);
    const auto opp = ann->answers.all();
    EXPECT_EQ(json::stringMember(std::ranges::find_if(opp, roomEvent("setopp"))->payload, "name"),
              "cid");
    const std::unique_ptr<RedisConnection> redis = connect();
    // Four players made two matches, ann with cid and bob with dan, and neither queue keeps a
    // leftover entry.
    EXPECT_EQ(redis->command({"ZCARD", keys::queue("free")}).integer(), 0);
    EXPECT_EQ(redis->command({"ZCARD", keys::queue("33")}).integer(), 0);
}

// A pairing that won the race against the player's change of rule brings the rule no longer
// wanted, and is refused, so the player is never in it.
TEST_F(GameServiceTest, APairingOfTheRuleNoLongerWantedIsRefused) {
    auto ann = signedIn("ann");
    ann->send(commandText("startmatch33"));
    ann->beat();
    // The record must name the session ann holds now, as a pairing for another session would be
    // passed over and not refused.
    const std::string session = stored({"GET", keys::player(ann->id, "session")});
    MatchRecord match;
    // The match is made up by the test and announced directly, which gives the lost race a fixed
    // outcome. The rule stays at its default, while ann asked for the other one.
    match.id = "77";
    match.players = {MatchPlayer{idOf("zed"), "zed", idOf("zed's session")},
                     MatchPlayer{ann->id, "ann", session}};
    const std::unique_ptr<RedisConnection> redis = connect();
    ASSERT_TRUE(Matches::announce(*redis, match));
    // Reads the stream of side 0, which is zed, from its beginning and waits up to 20 s for ann's
    // refusal to appear.
    const StreamRead<MatchEntry> out = Matches::readEntries(*redis, match.id, 0, "0-0", 20s);
    ASSERT_EQ(out.items.size(), 1u);
    EXPECT_EQ(out.items[0].kind, MatchEntry::Kind::Out) << "zed hears that ann left";
    // The refusal is already on the server; the beat also gives any wrong "setopp" time to reach
    // the log.
    ann->beat();
    EXPECT_EQ(ann->answers.count(roomEvent("setopp")), 0u);
    EXPECT_FALSE(redis->command({"ZSCORE", keys::queue("33"), ann->id}).isNil())
        << "still waiting for the rule it wants";
}

TEST_F(GameServiceTest, MessagesArriveInOrderAndLeavingTellsBothSides) {
    auto ann = signedIn("ann");
    auto bob = signedIn("bob");
    pair(*ann, *bob);
    constexpr int kMessages = 50;
    for (int n = 0; n < kMessages; ++n) {
        ann->send(peerCommand(numbered(n)));
    }
    for (int n = 0; n < kMessages; ++n) {
        // Each wait takes the earliest message not yet taken, so wait n must yield number n; a
        // lost, repeated or swapped message breaks the sequence.
        const std::optional<Answer> got = bob->answers.waitFor(peerMessage("msg_test"));
        ASSERT_TRUE(got);
        // The default of -1 keeps a message without "n" from passing as number 0.
        EXPECT_EQ(json::intMember(got->payload, "n", -1), n);
    }
    EXPECT_EQ(ann->answers.count(peerMessage("msg_test")), 0u) << "nobody hears its own";
    ann->send(commandText("leavematch"));
    // The two sides get different events: the one who leaves hears "myoutend", the other "oppout".
    EXPECT_TRUE(ann->answers.waitFor(roomEvent("myoutend")));
    EXPECT_TRUE(bob->answers.waitFor(roomEvent("oppout")));
    bob->send(peerCommand(numbered(99)));
    // bob beats first so that his message would already be on the server when ann's beat comes;
    // the other order could miss it.
    bob->beat();
    ann->beat();
    EXPECT_EQ(ann->answers.count(peerMessage("msg_test")), 0u) << "the match is over";
}

// The opponent counts as lost after lostAfterBeats heartbeats of ours saw no beat of its own.
TEST_F(GameServiceTest, AnOpponentWithoutHeartbeatsIsLost) {
    GameServiceSettings settings;
    settings.lostAfterBeats = 3;
    auto ann = signedIn("ann", settings);
    auto bob = signedIn("bob", settings);
    pair(*ann, *bob);
    // bob beats before ann in each round, so each of her beats sees a new one of his and the count
    // of missed beats starts again from zero.
    for (int round = 0; round < 5; ++round) {
        bob->beat();
        ann->beat();
    }
    // bob is silent from here on. The first two beats bring the count to 2, still below 3, and the
    // third reaches the limit, so "disconroom" comes exactly then and once.
    ann->beat();
    ann->beat();
    EXPECT_EQ(ann->answers.count(roomEvent("disconroom")), 0u);
    ann->beat();
    EXPECT_EQ(ann->answers.count(roomEvent("disconroom")), 1u);
    EXPECT_TRUE(bob->answers.waitFor(roomEvent("oppout"))) << "a slow opponent learns it too";
}

TEST_F(GameServiceTest, LeaderboardsKeepEachPlayersBest) {
    auto ann = signedIn("ann");
    auto bob = signedIn("bob");
    // 300 comes after 500 and must not lower it, 700 replaces it, and -5 must leave no trace, so
    // ann ends with 700.
    for (const int score : {500, 300, 700, -5}) {
        Json::Value value(Json::objectValue);
        value["value"] = score;
        ann->send(commandText("changeleaderboard1", value));
    }
    Json::Value bobs(Json::objectValue);
    bobs["value"] = 600;
    bob->send(commandText("changeleaderboard1", bobs));
    bobs["value"] = 9;
    // Board 3 is a real one and shows 9 at the end. The report to board 4 appears nowhere in the
    // table, and the one without a value leaves bob's 600 alone.
    bob->send(commandText("changeleaderboard3", bobs));
    bob->send(commandText("changeleaderboard4", bobs));
    bob->send(commandText("changeleaderboard1"));
    // The clients run independently, so bob's reports must be stored before ann asks for the
    // table. Her own need no beat, as her commands run in the order she sent them.
    bob->beat();
    ann->send(commandText("googleleaderboard"));
    const std::optional<std::string> table = ann->shown.waitFor("Leaderboards");
    ASSERT_TRUE(table);
    // The whole text is compared, which also fixes the order of the boards, the ranking from the
    // highest score down and the line for an empty board.
    EXPECT_EQ(*table,
              "Leaderboards\n\n"
              "Five in a row: points\n1. ann  700\n2. bob  600\n\n"
              "Online: wins x 3 + draws\nNo scores yet\n\n"
              "Noughts and crosses: best run\n1. bob  9");
}

TEST_F(GameServiceTest, AchievementsAreStoredAndShown) {
    auto ann = signedIn("ann");
    // The lower progress of 1 after 2 must not replace it, and neither the malformed key nor the
    // negative count may be stored. That leaves two achievements.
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
    // The keys are shown without their "achievement_" and "_progress" parts and with spaces for
    // underscores.
    EXPECT_EQ(*shown, "Achievements\nmulti win 1\nmulti win 10000: 2");
}

TEST_F(GameServiceTest, TheCloudCopyComesBackAtTheNextSignIn) {
    // The copy is compared as text at the end, so it must come back character for character and
    // not merely as equal JSON.
    const std::string record = R"({"m_win": 5, "m_draw": 1, "m_lose": 2})";
    {
        auto ann = signedIn("ann");
        Json::Value members(Json::objectValue);
        members["value"] = record;
        ann->send(commandText("changejavadata", members));
        // Neither this text nor the next may replace the stored record. The next one is valid
        // JSON, an empty object, but 3000 spaces in front make it 3002 characters long.
        members["value"] = "not a record";
        ann->send(commandText("changejavadata", members));
        members["value"] = std::string(3000, ' ') + "{}";
        ann->send(commandText("changejavadata", members));
        // The three commands have run before the scope ends and the client goes away.
        ann->beat();
        EXPECT_EQ(ann->answers.count(roomEvent("checksavedata")), 0u) << "no copy yet";
    }
    // The same name gives the same profile, so this is the second sign-in of the same player.
    auto ann = signedIn("ann");
    const std::optional<Answer> check = ann->answers.waitFor(roomEvent("checksavedata"));
    ASSERT_TRUE(check);
    EXPECT_EQ(json::stringMember(check->payload, "value"), record);
}

TEST_F(GameServiceTest, AnInvitationFoundAtSignInJoinsTheMatchWhenAccepted) {
    signedIn("bob").reset();  // bob has signed in once, so his name is known
    GameServiceSettings inviting;
    inviting.inviteName = "bob";
    auto ann = signedIn("ann", inviting);
    ann->send(commandText("googleinvite"));
    EXPECT_TRUE(ann->shown.waitFor("Invitation sent to bob."));
    // The invitation is stored while bob is away; he can find it only when he signs in below.
    ann->beat();

    GameServiceSettings atStart;
    atStart.signInAtStart = true;
    auto bob = client("bob", atStart);
    ASSERT_TRUE(bob->answers.waitFor(command("googlelogin", "0")));
    // An invitation found by a sign-in at the start comes as "gcminviteed" and is accepted with
    // "gcminviteedok". One that comes later uses the "googleinviteed" pair, as the next test
    // shows.
    ASSERT_TRUE(bob->answers.waitFor(command("gcminviteed")));
    bob->send(commandText("gcminviteedok"));
    ASSERT_TRUE(bob->answers.waitFor(roomEvent("setopp")));
    const std::optional<Answer> opp = ann->answers.waitFor(roomEvent("setopp"));
    ASSERT_TRUE(opp);
    EXPECT_EQ(json::stringMember(opp->payload, "name"), "bob");
    // A message getting through shows that both are in the same working match, not merely told of
    // each other.
    ann->send(peerCommand(numbered(1)));
    EXPECT_TRUE(bob->answers.waitFor(peerMessage("msg_test")));
}

TEST_F(GameServiceTest, AnInvitationReachesAPlayerOnlineAndTheTitleAtSignIn) {
    auto bob = signedIn("bob");
    GameServiceSettings inviting;
    inviting.inviteName = "bob";
    auto ann = signedIn("ann", inviting);
    ann->send(commandText("googleinvite"));
    ASSERT_TRUE(bob->answers.waitFor(command("googleinviteed")));
    EXPECT_TRUE(bob->shown.waitFor("ann invites you to a match."));

    // Asking to see the invitation shows and offers it again without using it up. The waits above
    // have taken the first text and answer, so these need new ones.
    bob->send(commandText("googleinviteview"));
    EXPECT_TRUE(bob->shown.waitFor("ann invites you to a match."));
    ASSERT_TRUE(bob->answers.waitFor(command("googleinviteed")));

    // Signed in again from the title: the title takes it at once.
    bob->send(commandText("googlelogout"));
    // The third offer comes from the sign-in itself, which means the invitation outlives the
    // session that first received it.
    bob->send(commandText("googlelogin"));
    ASSERT_TRUE(bob->answers.waitFor(command("googleinviteed")));
    bob->send(commandText("googleinviteedok"));
    EXPECT_TRUE(bob->answers.waitFor(roomEvent("setopp")));
    EXPECT_TRUE(ann->answers.waitFor(roomEvent("setopp")));
}

TEST_F(GameServiceTest, AWithdrawnInvitationIsNoLongerOffered) {
    auto bob = signedIn("bob");
    GameServiceSettings inviting;
    inviting.inviteName = "bob";
    auto ann = signedIn("ann", inviting);
    ann->send(commandText("googleinvite"));
    ASSERT_TRUE(bob->answers.waitFor(command("googleinviteed")));
    // Asking for a match with anybody withdraws ann's invitation; the beat makes sure of it before
    // bob accepts.
    ann->send(commandText("startmatch"));
    ann->beat();
    bob->send(commandText("googleinviteedok"));
    // Commands run in order, so the reply to this one also proves that the acceptance before it
    // was handled, and that the counts below are final.
    bob->send(commandText("googleinviteview"));
    EXPECT_TRUE(bob->shown.waitFor("No invitations."));
    EXPECT_EQ(bob->answers.count(roomEvent("setopp")), 0u);
    EXPECT_EQ(ann->answers.count(roomEvent("setopp")), 0u);
}

TEST_F(GameServiceTest, InvitingNeedsSomebodyElse) {
    auto ann = signedIn("ann");
    // ann has neither a name to invite in her settings nor an earlier opponent to fall back on.
    ann->send(commandText("googleinvite"));
    EXPECT_TRUE(ann->shown.waitFor("Nobody to invite yet"));
    GameServiceSettings self;
    self.inviteName = "cid";
    auto cid = signedIn("cid", self);
    cid->send(commandText("googleinvite"));
    EXPECT_TRUE(cid->shown.waitFor("You cannot invite yourself."));
    GameServiceSettings unknown;
    // No player of this name has ever signed in, so there is no id to send an invitation to.
    unknown.inviteName = "nobody";
    auto dan = signedIn("dan", unknown);
    dan->send(commandText("googleinvite"));
    EXPECT_TRUE(dan->shown.waitFor("Nobody named nobody"));
}

TEST_F(GameServiceTest, TheLastOpponentIsInvitedByDefault) {
    auto ann = signedIn("ann");
    auto bob = signedIn("bob");
    pair(*ann, *bob);
    ann->send(commandText("leavematch"));
    ASSERT_TRUE(bob->answers.waitFor(roomEvent("oppout")));
    // No name is set for ann, so the opponent of the match she just left is taken.
    ann->send(commandText("googleinvite"));
    EXPECT_TRUE(ann->shown.waitFor("Invitation sent to bob."));
    EXPECT_TRUE(bob->answers.waitFor(command("googleinviteed")));
}

TEST_F(GameServiceTest, PlayerActionsNeedASignInAndReportsAreDropped) {
    auto ann = client("ann");
    for (const char* action : {"startmatch", "startmatch33", "googleleaderboard",
                               "googleachivement", "googleinvite", "googleinviteview"}) {
        ann->send(commandText(action));
        // Each wait takes one error, so the next action has to bring an error of its own.
        EXPECT_TRUE(ann->answers.waitFor(command("onerror", "1"))) << action;
    }
    // These are reports and not requests of the player, so without a session they are dropped with
    // no answer at all.
    Json::Value score(Json::objectValue);
    score["value"] = 100;
    ann->send(commandText("changeleaderboard1", score));
    ann->send(commandText("leavematch"));
    ann->send(peerCommand(numbered(1)));
    ann->beat();
    // One error for each of the six actions above and nothing for the three reports.
    EXPECT_EQ(ann->answers.all().size(), 6u);
    EXPECT_EQ(connect()->command({"ZCARD", keys::leaderboard(1)}).integer(), 0);
}

TEST_F(GameServiceTest, TextsThatAreNoCommandsAreRefusedAtOnce) {
    auto ann = client("ann");
    // In turn: empty, not JSON, JSON but no object, a command that is no string, and an object
    // without a command.
    for (const char* text : {"", "not json", "[1, 2]", R"({"command": 7})", R"({"value": 1})"}) {
        Json::Value answer;
        ASSERT_TRUE(json::parse(ann->service->command(text), answer)) << text;
        EXPECT_EQ(answer["ret_code"].asString(), "1") << text;
    }
    Json::Value unknown;
    json::parse(ann->service->command(commandText("nosuchcommand")), unknown);
    // A well-formed command is accepted even if its name is unknown; it simply has no effect.
    EXPECT_EQ(unknown["ret_code"].asString(), "0");
    ann->beat();
    // Refusals are given only as return values. The log would keep even an unreadable text, so an
    // empty log means nothing was delivered.
    EXPECT_TRUE(ann->answers.all().empty());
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
    // One entry for each way to be wrong: a body that is not JSON, one that is no object, one over
    // the size limit although it is JSON, an unknown kind, a message without a body, and a bare
    // "wake".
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
    // This goes into the same stream behind the forged entries, so it can arrive first only if all
    // of them were skipped.
    bob->send(peerCommand(numbered(8)));
    const std::optional<Answer> got = ann->answers.waitFor(peerMessage("msg_test"));
    ASSERT_TRUE(got);
    EXPECT_EQ(json::intMember(got->payload, "n"), 8) << "the forged ones were skipped";
    // The sending side is tested here: a message that is no object and one whose padding alone
    // fills the limit do not reach ann, while number 10 after them does.
    bob->send(peerCommand(Json::Value("a string, no object")));
    Json::Value longMessage = numbered(9);
    longMessage["pad"] = std::string(kMaxMessageBytes, 'x');
    bob->send(peerCommand(longMessage));
    bob->send(peerCommand(numbered(10)));
    const std::optional<Answer> last = ann->answers.waitFor(peerMessage("msg_test"));
    ASSERT_TRUE(last);
    EXPECT_EQ(json::intMember(last->payload, "n"), 10);
    EXPECT_EQ(ann->answers.count(peerMessage("msg_test")), 2u);
    // A bad entry costs only itself and does not end the match.
    EXPECT_EQ(ann->answers.count(roomEvent("oppout")), 0u);
}

// Notices are taken in order; a match the player did not ask for is refused, which tells its
// other player, and that is where the test knows the ones before it were taken.
TEST_F(GameServiceTest, ForgedAndMalformedNoticesChangeNothing) {
    auto ann = signedIn("ann");
    const std::string session = stored({"GET", keys::player(ann->id, "session")});
    MatchRecord unasked;
    unasked.id = "5";
    unasked.players = {MatchPlayer{idOf("zed"), "zed", idOf("zed's session")},
                       MatchPlayer{ann->id, "ann", session}};
    // A copy of the first record that differs in its id and in the session, so it is the session
    // alone that makes ann ignore it instead of refusing it.
    MatchRecord elsewhere = unasked;
    elsewhere.id = "6";
    elsewhere.players[1].session = idOf("another session");
    const std::string notices = keys::notices(session);
    // The inbox belongs to the profile, the notices to one session. The fourth entry is JSON cut
    // off before its closing brace. The unasked match must stay last, since its refusal is the
    // sign that the notices before it were taken.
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
    const StreamRead<MatchEntry> out = Matches::readEntries(*redis, "5", 0, "0-0", 20s);
    ASSERT_EQ(out.items.size(), 1u);
    EXPECT_EQ(out.items[0].kind, MatchEntry::Kind::Out);
    // A refusal would have left an entry in the stream of that match's first player.
    EXPECT_EQ(redis->command({"XLEN", keys::match("6", "to:a")}).integer(), 0)
        << "another session's match is none of this one's business";
    ann->beat();
    EXPECT_EQ(ann->answers.count(roomEvent("setopp")), 0u);
    // The "invite" entries name invitations that nobody made, so nothing may be offered to the
    // player.
    EXPECT_EQ(ann->answers.count(command("googleinviteed")), 0u);
}

TEST_F(GameServiceTest, ASecondSignInOfTheProfileTakesItOver) {
    auto first = signedIn("ann");
    // Same name, same profile: the new session replaces the one the first client still believes
    // in.
    auto second = signedIn("ann");
    // The first client learns of the takeover at its heartbeat, then reports an error and signs
    // itself out.
    first->beat();
    EXPECT_TRUE(first->answers.waitFor(command("onerror", "1")));
    EXPECT_TRUE(first->answers.waitFor(command("googlelogout", "0")));
    second->beat();
    EXPECT_EQ(second->answers.count(command("onerror")), 0u);
}

TEST_F(GameServiceTest, AWaitThatLapsedIsAskedAgain) {
    auto ann = signedIn("ann");
    auto bob = signedIn("bob");
    ann->send(commandText("startmatch"));
    ann->beat();
    const std::string session = stored({"GET", keys::player(ann->id, "session")});
    // A wait extended by -1 s has already run out, which stands for a player whose heartbeats
    // stopped, without having to wait for it.
    ASSERT_TRUE(Matchmaker::keepWaiting(*connect(), {ann->id, session, "ann", Rule::Free, -1s}));
    // ann's entry has lapsed, so bob is not paired with her and takes a place in the queue
    // himself.
    bob->send(commandText("startmatch"));
    bob->beat();
    EXPECT_EQ(bob->answers.count(roomEvent("setopp")), 0u) << "ann counted as gone";
    ann->beat();  // finds itself out of the queue
    ann->beat();
    ann->beat();  // asks again, and bob is waiting
    EXPECT_TRUE(ann->answers.waitFor(roomEvent("setopp")));
    EXPECT_TRUE(bob->answers.waitFor(roomEvent("setopp")));
}

TEST_F(GameServiceTest, AnUnreachableServerFailsTheSignIn) {
    // Port 1 is expected to have no listener, so connecting fails at once.
    auto ann = client("ann", {}, RedisAddress{"127.0.0.1", 1});
    ann->send(commandText("googlelogin"));
    const std::optional<Answer> failed = ann->answers.waitFor(command("googlelogin", "1"));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->message, "The game service at 127.0.0.1:1 cannot be reached.");
    // The player is told as well as the game: the same failure goes to both outlets.
    EXPECT_TRUE(ann->shown.waitFor("cannot be reached"));
    ann->send(commandText("startmatch"));
    // The failed sign-in leaves no session, so a request is answered like one from a player who
    // never signed in.
    EXPECT_TRUE(ann->answers.waitFor(command("onerror", "1")));
}

TEST_F(GameServiceTest, AServerLostMidMatchEndsTheSessionWithAnError) {
    // This test kills its server, so it starts one of its own and leaves the fixture's alone. The
    // folder is declared first so that it is removed only after the server using it is gone.
    engine2d::testing::TempFolder folder;
    std::unique_ptr<RedisServer> own = RedisServer::start(folder.path());
    ASSERT_NE(own, nullptr);
    auto ann = signedIn("ann", {}, own->address());
    auto bob = signedIn("bob", {}, own->address());
    ann->send(commandText("startmatch"));
    ann->beat();
    bob->send(commandText("startmatch"));
    ASSERT_TRUE(ann->answers.waitFor(roomEvent("setopp")));
    own->kill();
    // Both sides must notice the loss by themselves, without a heartbeat from the test, and end up
    // signed out.
    for (Client* player : {ann.get(), bob.get()}) {
        const std::optional<Answer> error = player->answers.waitFor(command("onerror", "1"));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->message, "The connection to the game service was lost.");
        EXPECT_TRUE(player->answers.waitFor(command("googlelogout", "0")));
    }
    // With the session gone this message has nowhere to go; the sign-in after it must still be
    // answered, with a failure, as the server stays down.
    ann->send(peerCommand(numbered(1)));
    ann->send(commandText("googlelogin"));
    EXPECT_TRUE(ann->answers.waitFor(command("googlelogin", "1")));
}

}  // namespace
}  // namespace gridora::desktop::game_service::testing
