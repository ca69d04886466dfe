/*
 * Checks the matchmaker directly against Redis, without any game connected: requests are made on a
 * connection of the test's own, and the results are read from the returned Pairing, the queues and
 * the players' notices. The first tests go through single rules of pairing, such as order, moving
 * between rules, lapsing and withdrawing. The last two send a batch in one call and requests from
 * many threads, and check that nobody is paired twice or lost. Ids and sessions are derived from
 * names, so a test can compute whom it expects.
 */
#include "apps/gateway/store/matchmaking.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "apps/gateway/store/matches.h"
#include "apps/gateway/store/service_keys.h"
#include "tests/apps/gateway/gateway_test_fixture.h"

namespace gridora::gateway::testing {
namespace {

using Outcome = Pairing::Outcome;
using namespace std::chrono_literals;

// The gateway the requests come from: pairing pushes to it, and nobody listens.
const std::string kGateway = "0123456789abcdef";

class MatchmakerTest : public GatewayTest {
protected:
    void SetUp() override {
        GatewayTest::SetUp();
        redis_ = connect();
        ASSERT_NE(redis_, nullptr);
    }

    // The same name gives the same player and session at each call, so asking twice counts as one
    // game asking again. A negative patience makes a wait that has already lapsed.
    Pairing ask(const std::string& name, Rule rule, bool stillWaiting = false,
                std::chrono::milliseconds patience = 60s) {
        return Matchmaker::request(
            *redis_, {idOf(name), idOf(name + "'s session"), name, kGateway, rule, patience},
            stillWaiting);
    }

    // Reads the whole sorted set, from index 0 to the last (-1), and so returns the ids from the
    // lowest score up.
    std::vector<std::string> queued(Rule rule) {
        const RedisReply members =
            redis_->command({"ZRANGE", keys::queue(ruleName(rule)), "0", "-1"});
        std::vector<std::string> ids;
        for (std::size_t i = 0; i < members.size(); ++i) {
            ids.emplace_back(members.element(i).text());
        }
        return ids;
    }

    std::unique_ptr<RedisConnection> redis_;
};

std::string sessionOf(const std::string& name) {
    return idOf(name + "'s session");
}

// Two rules are interleaved: cid and dan pair under DoubleThree and take match id 1, so bob and
// ann, paired next under Free, get id 2. The asker becomes players[0] and the one who waited
// players[1].
TEST_F(MatchmakerTest, PairsTheLongestWaitingPlayerOfTheSameRule) {
    EXPECT_EQ(ask("ann", Rule::Free).outcome, Outcome::Queued);
    EXPECT_EQ(ask("cid", Rule::DoubleThree).outcome, Outcome::Queued);
    EXPECT_EQ(ask("dan", Rule::DoubleThree).outcome, Outcome::Paired);
    const Pairing bob = ask("bob", Rule::Free);
    ASSERT_EQ(bob.outcome, Outcome::Paired);
    EXPECT_EQ(bob.partner, idOf("ann"));
    EXPECT_EQ(bob.partnerSession, sessionOf("ann"));
    EXPECT_EQ(bob.partnerName, "ann");
    EXPECT_EQ(bob.matchId, "2") << "one counter draws every match id";
    // Both sides must find the same notice, the asker as well as the one who waited.
    for (const char* name : {"ann", "bob"}) {
        const StreamRead<Notice> notices =
            Matches::takeNotices(*redis_, idOf(name), sessionOf(name));
        ASSERT_EQ(notices.items.size(), 1u) << name << " was told in the same step";
        const MatchRecord& match = notices.items[0].match;
        EXPECT_EQ(match.id, "2");
        EXPECT_EQ(match.players[0].id, idOf("bob")) << "the asker is side a";
        EXPECT_EQ(match.players[1].session, sessionOf("ann"));
        EXPECT_EQ(match.players[1].name, "ann");
    }
    // With ann and bob both gone from the queue, eve finds no partner and waits alone.
    EXPECT_EQ(ask("eve", Rule::Free).outcome, Outcome::Queued);
    EXPECT_EQ(queued(Rule::Free), std::vector<std::string>{idOf("eve")});
    EXPECT_TRUE(queued(Rule::DoubleThree).empty());
}

// A player holds one place over all rules. A repeated request leaves a single entry, and one for
// the other rule takes the entry out of the first queue; that is why bob finds nobody under Free
// while cid is paired with ann.
TEST_F(MatchmakerTest, AskingAgainKeepsOnePlaceAndTheOtherRuleMovesIt) {
    EXPECT_EQ(ask("ann", Rule::Free).outcome, Outcome::Queued);
    EXPECT_EQ(ask("ann", Rule::Free).outcome, Outcome::Queued);
    EXPECT_EQ(queued(Rule::Free), std::vector<std::string>{idOf("ann")});
    EXPECT_EQ(ask("ann", Rule::DoubleThree).outcome, Outcome::Queued);
    EXPECT_TRUE(queued(Rule::Free).empty());
    EXPECT_EQ(ask("bob", Rule::Free).outcome, Outcome::Queued) << "ann waits for the other rule";
    const Pairing cid = ask("cid", Rule::DoubleThree);
    ASSERT_EQ(cid.outcome, Outcome::Paired);
    EXPECT_EQ(cid.partner, idOf("ann"));
}

TEST_F(MatchmakerTest, APlayerPairedMeanwhileIsNotQueuedAgain) {
    ask("ann", Rule::Free);
    ASSERT_EQ(ask("bob", Rule::Free).outcome, Outcome::Paired);
    // Passing true says that the player believes to be waiting still. As bob has taken ann
    // meanwhile, the answer is Gone for either rule, and neither queue gets her back; with false
    // this would be a new request.
    EXPECT_EQ(ask("ann", Rule::DoubleThree, true).outcome, Outcome::Gone);
    EXPECT_EQ(ask("ann", Rule::Free, true).outcome, Outcome::Gone);
    EXPECT_TRUE(queued(Rule::Free).empty());
    EXPECT_TRUE(queued(Rule::DoubleThree).empty());
}

TEST_F(MatchmakerTest, APartnerWhoseWaitLapsedIsDroppedNotPaired) {
    // With a patience of -1 s the wait is over before bob asks. His request removes ann from the
    // queue and from the waiting hash, then queues him.
    ask("ann", Rule::Free, false, -1s);
    EXPECT_EQ(ask("bob", Rule::Free).outcome, Outcome::Queued);
    EXPECT_EQ(queued(Rule::Free), std::vector<std::string>{idOf("bob")});
    EXPECT_TRUE(redis_->command({"HGET", keys::waiting(), idOf("ann")}).isNil());
}

TEST_F(MatchmakerTest, WithdrawingAndRenewingAnswerWhetherThePlayerStillWaits) {
    const MatchRequest ann{idOf("ann"), sessionOf("ann"), "ann", kGateway, Rule::Free, 60s};
    ask("ann", Rule::Free);
    EXPECT_TRUE(Matchmaker::keepWaiting(*redis_, ann));
    // Another session of the same player cannot take the place away; the next line shows that the
    // place was still there.
    EXPECT_FALSE(Matchmaker::withdraw(*redis_, ann.player, sessionOf("another game")));
    EXPECT_TRUE(Matchmaker::withdraw(*redis_, ann.player, ann.session));
    EXPECT_TRUE(queued(Rule::Free).empty());
    // The place is gone by now, so a second withdrawal and a renewal both answer false rather than
    // fail.
    EXPECT_FALSE(Matchmaker::withdraw(*redis_, ann.player, ann.session));
    EXPECT_FALSE(Matchmaker::keepWaiting(*redis_, ann));

    ask("ann", Rule::Free);
    ask("bob", Rule::Free);
    EXPECT_FALSE(Matchmaker::keepWaiting(*redis_, ann)) << "paired, no longer waiting";
    EXPECT_FALSE(Matchmaker::withdraw(*redis_, ann.player, ann.session));
}

// A front end's batch is paired as if each request came alone, also on a server that has
// forgotten the script since.
TEST_F(MatchmakerTest, RequestsSentTogetherArePairedInOrder) {
    ASSERT_TRUE(redis_->command({"SCRIPT", "FLUSH"}).ok());
    std::vector<MatchRequest> requests;
    for (const char* name : {"ann", "bob", "cid", "dan", "eve"}) {
        requests.push_back({idOf(name), sessionOf(name), name, kGateway, Rule::Free, 60s});
    }
    // Each request sees the effect of those before it: ann waits, bob takes her, cid waits, dan
    // takes him, and eve is left as the odd one.
    const std::vector<Pairing> pairings = Matchmaker::requestAll(*redis_, requests);
    ASSERT_EQ(pairings.size(), 5u);
    const std::vector<Outcome> outcomes = {Outcome::Queued, Outcome::Paired, Outcome::Queued,
                                           Outcome::Paired, Outcome::Queued};
    for (std::size_t i = 0; i < pairings.size(); ++i) {
        EXPECT_EQ(pairings[i].outcome, outcomes[i]) << i;
    }
    EXPECT_EQ(pairings[1].partner, idOf("ann"));
    EXPECT_EQ(pairings[3].partner, idOf("cid"));
    EXPECT_EQ(queued(Rule::Free), std::vector<std::string>{idOf("eve")});
}

// Players ask for one rule, then the other, then the first again, as fast as eight connections
// go; each may only be paired once, and what is left waits in the queues alone.
TEST_F(MatchmakerTest, ConcurrentRequestsPairEachPlayerAtMostOnce) {
    // Each thread asks on a connection of its own, since the requests are meant to meet in Redis
    // and not in the test. The shared map and set are touched only under the mutex.
    constexpr int kPlayers = 200;
    constexpr int kThreads = 8;
    std::mutex mutex;
    std::map<std::string, int> pairings;
    std::set<std::string> matchIds;
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const std::unique_ptr<RedisConnection> redis = connect();
            ASSERT_NE(redis, nullptr);
            // Stepping by the number of threads splits the players without overlap: thread 3 takes
            // 3, 11, 19 and so on up to 195, which makes 25 players for each of the eight.
            for (int p = t; p < kPlayers; p += kThreads) {
                const std::string name = "player" + std::to_string(p);
                const MatchRequest first{idOf(name), sessionOf(name), name,
                                         kGateway,   Rule::Free,      60s};
                MatchRequest second = first;
                second.rule = Rule::DoubleThree;
                Pairing pairing = Matchmaker::request(*redis, first);
                // The cast gives both elements one type, since &second is a pointer to a non-const
                // request and the braced list could not be deduced otherwise.
                for (const MatchRequest* next :
                     {static_cast<const MatchRequest*>(&second), &first}) {
                    // Paired and Gone both end the player's requests. Gone means that another
                    // thread's request took this player meanwhile, and that thread does the
                    // counting.
                    if (pairing.outcome != Outcome::Queued) {
                        break;
                    }
                    pairing = Matchmaker::request(*redis, *next, true);
                }
                ASSERT_NE(pairing.outcome, Outcome::Failed);
                if (pairing.outcome == Outcome::Paired) {
                    std::lock_guard lock(mutex);
                    // The asker counts both sides, as the partner's own thread sees only Queued or
                    // Gone. A player paired twice would reach 2 here.
                    ++pairings[first.player];
                    ++pairings[pairing.partner];
                    EXPECT_TRUE(matchIds.insert(pairing.matchId).second);
                }
            }
        });
    }
    // After the joins no thread writes any more, so the map can be read without the lock.
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::size_t paired = 0;
    for (const auto& [player, count] : pairings) {
        EXPECT_EQ(count, 1) << player;
        ++paired;
    }
    const std::size_t waiting = queued(Rule::Free).size() + queued(Rule::DoubleThree).size();
    // A second player under the same rule would have been paired with the first, so at most one
    // can be left in each queue.
    EXPECT_LE(queued(Rule::Free).size(), 1u);
    EXPECT_LE(queued(Rule::DoubleThree).size(), 1u);
    // Each player must be in exactly one of the two groups. One lost on the way between queues
    // would make the sum less than 200, and one both paired and still queued would make it more.
    EXPECT_EQ(paired + waiting, static_cast<std::size_t>(kPlayers));
}

}  // namespace
}  // namespace gridora::gateway::testing
