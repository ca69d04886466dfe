#include <gtest/gtest.h>

#include <memory>

#include "gridora/util/json_text.h"
#include "tests/apps/desktop/game_service/peer_process.h"
#include "tests/apps/desktop/game_service/service_fixture.h"
#include "tests/support/json_line.h"

// Two desktop games in two processes, each with its own gateway client, meeting on one gateway.
namespace gridora::desktop::game_service::testing {
namespace {

std::string numberedMessage(int n) {
    Json::Value message(Json::objectValue);
    message["command"] = "msg_test";
    message["n"] = n;
    Json::Value command(Json::objectValue);
    command["command"] = "sendmessage";
    command["ret_msg"] = json::styled(message);
    return jsonline::write(command);
}

class TwoProcessTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        const std::string ca = files().certificate.string();
        ann_ = std::make_unique<PeerProcess>(gateway().port(), ca, "ann");
        bob_ = std::make_unique<PeerProcess>(gateway().port(), ca, "bob");
        ASSERT_TRUE(ann_->started() && bob_->started());
    }

    // Both sign in and ask for a free-rules match; the ids each learns.
    void meet() {
        for (PeerProcess* peer : {ann_.get(), bob_.get()}) {
            peer->send(R"({"command": "googlelogin"})");
            ASSERT_TRUE(peer->answers().waitFor(command("googlelogin", "0")));
        }
        ann_->send(R"({"command": "startmatch"})");
        bob_->send(R"({"command": "startmatch"})");
        for (PeerProcess* peer : {ann_.get(), bob_.get()}) {
            const std::optional<Answer> mine = peer->answers().waitFor(roomEvent("setmy"));
            const std::optional<Answer> theirs = peer->answers().waitFor(peerMessage("sendmydata"));
            ASSERT_TRUE(mine && theirs && peer->answers().waitFor(roomEvent("setopp")));
            ids_.push_back(json::stringMember(mine->payload, "parid"));
            opponentIds_.push_back(json::stringMember(theirs->payload, "parid"));
        }
    }

    std::unique_ptr<PeerProcess> ann_;
    std::unique_ptr<PeerProcess> bob_;
    std::vector<std::string> ids_;
    std::vector<std::string> opponentIds_;
};

TEST_F(TwoProcessTest, AMatchRelaysEveryMessageOnceInOrderUntilOneLeaves) {
    meet();
    ASSERT_EQ(ids_.size(), 2u);
    EXPECT_NE(ids_[0], ids_[1]);
    EXPECT_EQ(opponentIds_[0], ids_[1]);
    EXPECT_EQ(opponentIds_[1], ids_[0]);

    // Within what a player may send at once.
    constexpr int kMessages = 30;
    for (int n = 0; n < kMessages; ++n) {
        ann_->send(numberedMessage(n));
        bob_->send(numberedMessage(1000 + n));
    }
    for (int n = 0; n < kMessages; ++n) {
        const std::optional<Answer> atBob = bob_->answers().waitFor(peerMessage("msg_test"));
        const std::optional<Answer> atAnn = ann_->answers().waitFor(peerMessage("msg_test"));
        ASSERT_TRUE(atBob && atAnn) << "message " << n;
        EXPECT_EQ(json::intMember(atBob->payload, "n"), n);
        EXPECT_EQ(json::intMember(atAnn->payload, "n"), 1000 + n);
    }
    ann_->send(R"({"command": "leavematch"})");
    EXPECT_TRUE(ann_->answers().waitFor(roomEvent("myoutend")));
    EXPECT_TRUE(bob_->answers().waitFor(roomEvent("oppout")));
    // A sign-in's answer comes after every message the gateway relayed before.
    for (PeerProcess* peer : {ann_.get(), bob_.get()}) {
        peer->send(R"({"command": "googlelogin"})");
        ASSERT_TRUE(peer->answers().waitFor(command("googlelogin", "0")));
    }
    EXPECT_EQ(bob_->answers().count(peerMessage("msg_test")), static_cast<std::size_t>(kMessages))
        << "none twice";
    EXPECT_EQ(ann_->answers().count(peerMessage("msg_test")), static_cast<std::size_t>(kMessages));
    EXPECT_EQ(ann_->answers().count(roomEvent("oppout")), 0u);
}

// A killed game never comes back: once the gateway stops waiting for it, its opponent wins.
TEST_F(TwoProcessTest, AKilledGameLeavesItsOpponentTheWinOnce) {
    meet();
    bob_->kill();
    EXPECT_TRUE(ann_->answers().waitFor(roomEvent("oppout")));
    ann_->send(R"({"command": "googlelogin"})");
    ASSERT_TRUE(ann_->answers().waitFor(command("googlelogin", "0")));
    EXPECT_EQ(ann_->answers().count(roomEvent("oppout")), 1u);
    EXPECT_EQ(ann_->answers().count(roomEvent("disconroom")), 0u) << "its own room is whole";
}

TEST_F(TwoProcessTest, AClosedWindowTellsTheOpponent) {
    meet();
    ASSERT_TRUE(bob_->quit());
    EXPECT_TRUE(ann_->answers().waitFor(roomEvent("oppout")));
}

}  // namespace
}  // namespace gridora::desktop::game_service::testing
