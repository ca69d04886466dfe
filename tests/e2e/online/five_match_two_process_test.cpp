// Two whole games in two processes (the five-in-a-row board is one per process) meet through
// their desktop game services, a gateway in a process of its own and a redis-server of the
// test's own, and play each other: the match start, a game to a five with both sides' records
// and the leaderboard, retry, the double-three rule, give-up, a closed window, a killed game, a
// server or a gateway that stops answering for a while, a gateway restart, an invitation and the
// pause limit.

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>
#include <thread>

#include "apps/gateway/store/player_store.h"
#include "apps/gateway/testing/gateway_fixture.h"
#include "tests/apps/gateway/gateway_test_fixture.h"
#include "tests/e2e/online/match_player_process.h"

namespace gridora::e2e {
namespace {

using gateway::PlayerStore;
using gateway::testing::idOf;
using namespace std::chrono_literals;

// How long the gateway waits for a game whose connection dropped.
constexpr const char* kResumeGraceMs = "3000";

// The title's buttons of the two online rules and the side panel.
constexpr const char* kFreeRules = "tap 160 330";
// Like kFreeRules, a whole command line for the player process, which meet() sends unchanged.
constexpr const char* kDoubleThree = "tap 320 330";

class FiveMatchTwoProcessTest : public gateway::testing::GatewayTest {
protected:
    void SetUp() override {
        GatewayTest::SetUp();
        gateway_.reset();  // the games meet on a gateway process, which a test may kill
        gatewayProcess_ = gateway::testing::GatewayProcess::start(
            files(), server().address(), {"--resume-grace-ms", kResumeGraceMs});
        ASSERT_NE(gatewayProcess_, nullptr);
    }

    std::unique_ptr<MatchPlayerProcess> player(const std::string& name,
                                               const std::string& invite = "") {
        auto made = std::make_unique<MatchPlayerProcess>(
            gatewayProcess_->port(), files().certificate.string(), name, invite);
        EXPECT_TRUE(made->started());
        EXPECT_TRUE(made->ok("await loggedin"));
        return made;
    }

    // Both ask for a match of the rule on the title; x_ then holds stone 1.
    void meet(const char* rule = kFreeRules) {
        ann_ = player("ann");
        bob_ = player("bob");
        for (MatchPlayerProcess* p : {ann_.get(), bob_.get()}) {
            ASSERT_TRUE(p->ok(rule));
            ASSERT_TRUE(p->ok("advance 0.5"));
            ASSERT_EQ(p->ask("tapnode title/ch_play_btn.png"), "ok");
        }
        // Awaited in a second loop, since the match needs both requests: waiting inside the first
        // loop would hold ann until the timeout, before bob had asked.
        for (MatchPlayerProcess* p : {ann_.get(), bob_.get()}) {
            ASSERT_EQ(p->ask("await play"), "ok");
        }
        const bool annFirst = ann_->status()["myStone"].asInt() == 1;
        x_ = annFirst ? ann_.get() : bob_.get();
        o_ = annFirst ? bob_.get() : ann_.get();
        ASSERT_EQ(o_->status()["myStone"].asInt(), 2) << "exactly one device opens";
        for (MatchPlayerProcess* p : {x_, o_}) {
            // Waits for state 6 with a budget of 3 virtual seconds instead of the default 2.
            ASSERT_EQ(p->ask("await state 6 3"), "ok");
        }
    }

    // Waiting for the turn also waits for the other side's last stone to arrive, so callers can
    // alternate players without any delay of their own.
    void place(MatchPlayerProcess* p, int row, int column) {
        ASSERT_EQ(p->ask("await myturn"), "ok");
        ASSERT_EQ(p->ask("place " + std::to_string(row) + " " + std::to_string(column)), "ok");
    }

    // Stone 1 makes five on row 7 from column 3; stone 2 answers on row 0.
    void xMakesFive() {
        // Nine stones in all: x_ fills columns 3 to 7 of row 7, o_ columns 0 to 3 of row 0. The
        // fifth cross ends the game, so o_ has no answer to it.
        for (int i = 0; i < 5; ++i) {
            place(x_, 7, 3 + i);
            if (i < 4) {
                place(o_, 0, i);
            }
        }
        for (MatchPlayerProcess* p : {x_, o_}) {
            ASSERT_EQ(p->ask("await state 15 6"), "ok");
        }
    }

    // Turns a role back into a profile name, as either process may have drawn stone 1.
    std::string name(MatchPlayerProcess* p) const { return p == ann_.get() ? "ann" : "bob"; }

    // Real time passes for both games, a second at a time, as it does for two open windows.
    void bothLive(int seconds) {
        for (int second = 0; second < seconds; ++second) {
            std::this_thread::sleep_for(1s);
            for (MatchPlayerProcess* p : {x_, o_}) {
                ASSERT_EQ(p->ask("advance 1"), "ok");
            }
        }
    }

    // Neither sees a popup, and neither was charged anything.
    void nobodyCharged() {
        for (MatchPlayerProcess* p : {x_, o_}) {
            const Json::Value status = p->status();
            EXPECT_EQ(status["popup"].asString(), "") << status;
            EXPECT_EQ(status["saveLose"].asInt(), 0) << status;
            EXPECT_EQ(status["saveWin"].asInt(), 0) << status;
        }
    }

    std::unique_ptr<gateway::testing::GatewayProcess> gatewayProcess_;

    std::unique_ptr<MatchPlayerProcess> ann_;
    std::unique_ptr<MatchPlayerProcess> bob_;
    // Not owned: these point into ann_ and bob_. They keep the roles of the first game, so after a
    // retry x_ may hold stone 2.
    MatchPlayerProcess* x_ = nullptr;
    MatchPlayerProcess* o_ = nullptr;
};

TEST_F(FiveMatchTwoProcessTest, AGameToAFiveThenARetryWithTheStonesTurned) {
    meet();
    xMakesFive();
    const Json::Value xs = x_->status();
    const Json::Value os = o_->status();
    EXPECT_EQ(xs["board"], os["board"]) << "both see the same board";
    EXPECT_EQ(xs["board"].asString().substr(16 * 7 + 3, 5), "XXXXX");
    EXPECT_EQ(xs["sign"].asInt(), 0) << "won";
    EXPECT_EQ(os["sign"].asInt(), 1) << "lost";
    EXPECT_EQ(xs["saveWin"].asInt(), 1);
    EXPECT_EQ(os["saveLose"].asInt(), 1);
    // Each shows the other's record as it came after the game.
    EXPECT_EQ(o_->ask("await oppwin 1"), "ok");
    EXPECT_EQ(x_->ask("await opplose 1"), "ok");
    const std::unique_ptr<gateway::RedisConnection> redis = connect();
    const gateway::Leaderboard board = PlayerStore::leaderboard(*redis, 2, idOf(name(x_)), 10);
    ASSERT_TRUE(board.mine.has_value());
    EXPECT_EQ(board.mine->score, 3) << "one online win";

    ASSERT_EQ(x_->ask("tapnode game/bar_retry.png"), "ok");
    EXPECT_EQ(x_->status()["toast"].asString(), "Wait for other players.");
    ASSERT_EQ(o_->ask("tapnode game/bar_retry.png"), "ok");
    for (MatchPlayerProcess* p : {x_, o_}) {
        ASSERT_EQ(p->ask("await state 6 3"), "ok");
    }
    EXPECT_EQ(x_->status()["myStone"].asInt(), 2) << "the last mover opens second";
    EXPECT_EQ(o_->status()["myStone"].asInt(), 1);
    place(o_, 7, 7);
    ASSERT_EQ(x_->ask("await myturn"), "ok");
    EXPECT_EQ(x_->status()["board"], o_->status()["board"]);
}

TEST_F(FiveMatchTwoProcessTest, TheDoubleThreeRuleHoldsOnTheMoversSide) {
    meet(kDoubleThree);
    // A cross on (7, 7) would make two threes at once: columns 5 to 7 of row 7 and rows 5 to 7 of
    // column 7. The noughts stay apart on row 0 and block neither.
    const int xs[][2] = {{7, 5}, {7, 6}, {5, 7}, {6, 7}};
    const int os[][2] = {{0, 0}, {0, 2}, {0, 4}, {0, 6}};
    for (int i = 0; i < 4; ++i) {
        place(x_, xs[i][0], xs[i][1]);
        place(o_, os[i][0], os[i][1]);
    }
    ASSERT_EQ(x_->ask("await myturn"), "ok");
    const int markers = x_->status()["markers"].asInt();
    EXPECT_GT(markers, 0);
    EXPECT_EQ(o_->status()["markers"].asInt(), markers) << "both devices mark stone 1's cells";
    // tapcell only selects the cell, without tapping the confirm button as place does, so the
    // button's state can be read and the turn stays with x_.
    ASSERT_EQ(x_->ask("tapcell 7 7"), "ok");
    EXPECT_FALSE(x_->status()["okEnabled"].asBool()) << "the double three is refused";
    place(x_, 9, 9);
    ASSERT_EQ(o_->ask("await myturn"), "ok");
    EXPECT_EQ(x_->status()["board"], o_->status()["board"]);
}

TEST_F(FiveMatchTwoProcessTest, GivingUpAndAClosedWindow) {
    meet();
    ASSERT_TRUE(x_->ok("tap 440 650"));
    ASSERT_EQ(x_->ask("tapnode game/bar_retry.png"), "ok");
    ASSERT_EQ(x_->ask("tapnode common/button_yes.png"), "ok");
    for (MatchPlayerProcess* p : {x_, o_}) {
        ASSERT_EQ(p->ask("await state 15 3"), "ok");
    }
    EXPECT_EQ(x_->status()["sign"].asInt(), 1);
    EXPECT_EQ(o_->status()["sign"].asInt(), 0);
    EXPECT_EQ(o_->status()["saveWin"].asInt(), 1);

    // Both ask again; then the one who gave up closes its window mid-game.
    ASSERT_EQ(x_->ask("tapnode game/bar_retry.png"), "ok");
    ASSERT_EQ(o_->ask("tapnode game/bar_retry.png"), "ok");
    for (MatchPlayerProcess* p : {x_, o_}) {
        ASSERT_EQ(p->ask("await state 6 3"), "ok");
    }
    // The process answers only after its game service has ended, so the departure is already under
    // way when o_ starts waiting.
    ASSERT_TRUE(x_->quit());
    ASSERT_EQ(o_->ask("await popup"), "ok");
    const Json::Value left = o_->status();
    EXPECT_EQ(left["state"].asInt(), 15);
    EXPECT_EQ(left["sign"].asInt(), 0);
    // The first win came from the give-up, the second from the closed window.
    EXPECT_EQ(left["saveWin"].asInt(), 2) << "the game being played is won";
    ASSERT_EQ(o_->ask("tapnode common/button_done.png"), "ok");
    EXPECT_EQ(o_->ask("await title"), "ok");
}

TEST_F(FiveMatchTwoProcessTest, AGatewayThatStandsStillPastThePingWindowRaisesThePingError) {
    meet();
    gatewayProcess_->pause();
    // Five ping periods past the last answer, which may have come just after the stop.
    ASSERT_EQ(x_->ask("advance 31"), "ok");
    const Json::Value stuck = x_->status();
    gatewayProcess_->resume();
    EXPECT_NE(stuck["popup"].asString().find("unstable"), std::string::npos) << stuck;
    EXPECT_EQ(stuck["ping"].asInt(), 0);
    ASSERT_EQ(x_->ask("tapnode common/button_yes.png"), "ok");
    ASSERT_EQ(x_->ask("await pinged 6"), "ok");
    place(x_, 7, 7);
    ASSERT_EQ(o_->ask("await myturn"), "ok");
    EXPECT_EQ(o_->status()["board"], x_->status()["board"]);
}

TEST_F(FiveMatchTwoProcessTest, AnAcceptedInvitationOpensTheMatch) {
    // Only ann is given a name to invite, and bob sends no tap. Both are logged in before the
    // invitation goes out. x_ and o_ stay null, as meet() is not used.
    ann_ = player("ann", "bob");
    bob_ = player("bob");
    ASSERT_TRUE(ann_->ok("tap 445 30"));
    ASSERT_TRUE(ann_->ok("advance 0.5"));
    ASSERT_EQ(ann_->ask("tapnode title/sub_friends.png"), "ok");
    for (MatchPlayerProcess* p : {ann_.get(), bob_.get()}) {
        ASSERT_EQ(p->ask("await play"), "ok");
        ASSERT_EQ(p->ask("await state 6 3"), "ok");
    }
    // Either side may open, so only the difference is checked.
    EXPECT_NE(ann_->status()["myStone"], bob_->status()["myStone"]);
}

TEST_F(FiveMatchTwoProcessTest, APauseOfFifteenSecondsLeavesTheMatch) {
    meet();
    ASSERT_TRUE(x_->ok("tap 440 650"));
    // Just past the 15 second limit, in virtual time.
    ASSERT_TRUE(x_->ok("advance 15.2"));
    EXPECT_EQ(x_->ask("await title"), "ok");
    EXPECT_EQ(x_->status()["saveLose"].asInt(), 1) << "the game being played is lost";
    ASSERT_EQ(o_->ask("await popup"), "ok");
    EXPECT_EQ(o_->status()["saveWin"].asInt(), 1);
}

// A server that stands still for less than the ping window costs the match nothing but delay: a
// move made meanwhile arrives afterwards, and the match goes on.
TEST_F(FiveMatchTwoProcessTest, ARedisStallOfThreeOrFifteenSecondsCostsOnlyDelay) {
    meet();
    int column = 0;
    for (const int seconds : {3, 15}) {
        place(x_, 7, column);
        ASSERT_EQ(o_->ask("await myturn"), "ok");
        server().pause();
        place(o_, 0, column++);
        bothLive(seconds);
        server().resume();
        ASSERT_EQ(x_->ask("await myturn"), "ok") << seconds << " s";
        EXPECT_EQ(x_->status()["board"], o_->status()["board"]);
        nobodyCharged();
    }
    place(x_, 9, 9);
    ASSERT_EQ(o_->ask("await myturn"), "ok");
}

TEST_F(FiveMatchTwoProcessTest, AGatewayRestartMidMatchCostsNothing) {
    meet();
    place(x_, 7, 3);
    place(o_, 0, 0);
    ASSERT_EQ(x_->ask("await myturn"), "ok");
    gatewayProcess_->kill();
    place(x_, 7, 4);  // waits in the game's client
    ASSERT_TRUE(gatewayProcess_->restart());
    for (int i = 1; i < 4; ++i) {
        place(o_, 0, i);
        place(x_, 7, 4 + i);
    }
    for (MatchPlayerProcess* p : {x_, o_}) {
        ASSERT_EQ(p->ask("await state 15 6"), "ok");
    }
    EXPECT_EQ(x_->status()["board"], o_->status()["board"]);
    EXPECT_EQ(x_->status()["saveWin"].asInt(), 1);
    EXPECT_EQ(o_->status()["saveLose"].asInt(), 1);
    EXPECT_EQ(x_->status()["saveLose"].asInt(), 0) << "the restart cost nobody a game";
}

TEST_F(FiveMatchTwoProcessTest, AKilledGameLeavesTheSurvivorOneWin) {
    meet();
    o_->kill();
    ASSERT_EQ(x_->ask("await popup"), "ok");
    const Json::Value left = x_->status();
    EXPECT_NE(left["popup"].asString().find("left"), std::string::npos) << left;
    EXPECT_EQ(left["saveWin"].asInt(), 1);
    ASSERT_EQ(x_->ask("tapnode common/button_done.png"), "ok");
    ASSERT_EQ(x_->ask("await title"), "ok");
    const Json::Value after = x_->status();
    EXPECT_EQ(after["saveWin"].asInt(), 1) << "won once";
    EXPECT_EQ(after["saveLose"].asInt(), 0) << "leaving after the win costs nothing";
}

}  // namespace
}  // namespace gridora::e2e
