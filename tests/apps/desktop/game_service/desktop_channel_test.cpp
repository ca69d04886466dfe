/*
 * Runs the game's manager against a live gateway and checks sign-in, the exchange of records with
 * a second player, the merge of the cloud copy and play without a service. A test fills its
 * options with online(), hands them to start(), and then steps the game with pumpUntil() until the
 * expected state shows in the manager, the store or the texts shown to the player. The second
 * player is a PeerProcess that sends JSON commands to the same gateway port.
 */
#include "apps/desktop/game_service/desktop_channel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "apps/desktop/desktop_host.h"
#include "apps/desktop/game_service/profile.h"
#include "apps/gateway/store/service_keys.h"
#include "gridora/host/host_calls.h"
#include "gridora/testing/test_world.h"
#include "gridora/util/json_text.h"
#include "tests/apps/desktop/game_service/peer_process.h"
#include "tests/apps/desktop/game_service/service_fixture.h"

// The desktop's game service under the real application manager: what the library sends goes
// through the desktop host and its gateway client to the gateway, and the service's answers
// come back through the host-answer queue and the manager's pump.
namespace gridora::desktop::game_service::testing {
namespace {

namespace keys = gateway::keys;

Json::Value commandOf(const std::string& name) {
    Json::Value command(Json::objectValue);
    command["command"] = name;
    return command;
}

class DesktopChannelTest : public ServiceTest {
protected:
    // The desktop host with the game service of options, then the manager.
    AppManager& start(const DesktopOptions& options) {
        DesktopServices services;
        services.toast = [](const std::string&, ToastLength) {};
        services.gameService = makeGameServiceChannel(
            options, [this](const std::string& text) { shown_.push_back(text); });
        // The host goes in before the manager starts, because the sign-in at start already needs
        // its game service.
        host::installBackend(std::make_shared<DesktopHost>(std::move(services)));
        return world_.startManager();
    }

    DesktopOptions online(const std::string& player) {
        DesktopOptions options;
        options.serviceAddress = "127.0.0.1:" + std::to_string(gateway().port());
        options.serviceCa = files().certificate.string();
        options.playerName = player;
        return options;
    }

    // Frames of the virtual clock until done holds; the service answers on its own threads
    // in real time, so the wait is bounded by real time.
    bool pumpUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            // done is asked only after a frame, so at least one frame runs even when the condition
            // already holds. How much virtual time passes depends on the machine's speed: 50
            // passes make one virtual second.
            world_.driver().advance(0.02f);
            if (done()) {
                return true;
            }
            std::this_thread::yield();
        }
        return false;
    }

    // The first line of the id file, or an empty string when the file cannot be read.
    std::string profileId() const {
        std::ifstream file(world_.writable() / std::string(kProfileIdFile));
        std::string id;
        std::getline(file, id);
        return id;
    }

    gridora::testing::TestWorld world_;
    std::vector<std::string> shown_;
};

TEST_F(DesktopChannelTest, TheGameSignsInAtStartAndExchangesRecordsWithAnotherGame) {
    PeerProcess bob(gateway().port(), files().certificate.string(), "bob");
    bob.send(R"({"command": "googlelogin"})");
    ASSERT_TRUE(bob.answers().waitFor(command("googlelogin", "0")));
    bob.send(R"({"command": "startmatch"})");
    // waitFor skips answers it has already returned, so the wait below needs the answer to this
    // second sign-in.
    bob.send(R"({"command": "googlelogin"})");  // answered once bob waits in the queue
    ASSERT_TRUE(bob.answers().waitFor(command("googlelogin", "0")));

    AppManager& manager = start(online("ann"));
    ASSERT_TRUE(pumpUntil([&] { return manager.loggedIn; }));
    const std::string annId = profileId();
    EXPECT_TRUE(keys::isToken(annId)) << "a stable id in the writable folder";
    // Set before the match starts, since the manager sends these numbers as soon as it has an
    // opponent.
    manager.myInfo.win = 4;
    manager.myInfo.lose = 1;
    ztPlayGameMessage(commandOf("startmatch"));
    ASSERT_TRUE(pumpUntil([&] { return manager.oppInfo.name == "bob"; }));
    EXPECT_EQ(manager.myInfo.id, annId);
    EXPECT_EQ(manager.myInfo.name, "ann");
    EXPECT_EQ(manager.oppInfo.parid, idOf("bob"));

    // "setopp" made the manager send its record to bob.
    const std::optional<Answer> record = bob.answers().waitFor(peerMessage("sendsavedata"));
    ASSERT_TRUE(record);
    EXPECT_EQ(json::intMember(record->payload, "win"), 4);
    EXPECT_EQ(json::intMember(record->payload, "lose"), 1);
    EXPECT_EQ(json::intMember(record->payload, "ver"), 2);
    // ret_msg carries JSON as a string inside JSON, hence the escaped quotes. Its 7 and 2 differ
    // from ann's 4 and 1, so her own record coming back could not pass.
    bob.send(R"({"command": "sendmessage", "ret_msg": "{\"command\": \"sendsavedata\", )"
             R"(\"win\": 7, \"lose\": 2, \"ver\": 2, \"country\": \"KR\"}"})");
    EXPECT_TRUE(pumpUntil([&] { return manager.oppInfo.win == 7 && manager.oppInfo.lose == 2; }));
}

TEST_F(DesktopChannelTest, TheCloudCopyIsMergedAtTheNextSignInAndStoredBack) {
    AppManager& manager = start(online("ann"));
    ASSERT_TRUE(pumpUntil([&] { return manager.loggedIn; }));
    const std::string cloud = keys::player(profileId(), "cloud");
    // The copy has no "m_lose", so that member appearing later shows that the game wrote the
    // merged record over this one.
    ASSERT_TRUE(connect()->command({"SET", cloud, R"({"m_win": 9, "s_clrlv": 3})"}).ok());
    ztPlayGameMessage(commandOf("googlelogout"));
    // Without this wait the old sign-in could still be in force when the next one is sent.
    ASSERT_TRUE(pumpUntil([&] { return !manager.loggedIn; }));
    ztPlayGameMessage(commandOf("googlelogin"));
    ASSERT_TRUE(pumpUntil([&] { return manager.getSaveData().getWin() == 9; }));
    EXPECT_EQ(manager.myInfo.win, 9);
    Json::Value stored;
    ASSERT_TRUE(pumpUntil([&] {
        return json::parse(connect()->command({"GET", cloud}).text(), stored) &&
               stored.isMember("m_lose");
    })) << "the merged record went back as the cloud copy";
    EXPECT_EQ(json::intMember(stored, "m_win"), 9);
    EXPECT_EQ(json::intMember(stored, "s_clrlv"), 3);
}

TEST_F(DesktopChannelTest, AnUnreachableGatewayLeavesTheGameOffline) {
    DesktopOptions options = online("ann");
    options.serviceAddress = "127.0.0.1:1";
    AppManager& manager = start(options);
    ASSERT_TRUE(pumpUntil([&] { return !shown_.empty(); }));
    EXPECT_EQ(shown_[0], "The game service at 127.0.0.1:1 cannot be reached.");
    EXPECT_FALSE(manager.loggedIn);
    ztPlayGameMessage(commandOf("startmatch"));
    // A virtual second of frames gives a wrong sign-in the chance to show before the flag is
    // checked again.
    world_.driver().advance(1.0f);
    EXPECT_FALSE(manager.loggedIn);
}

TEST_F(DesktopChannelTest, WithoutAGatewayOrItsAuthorityThereIsNoGameService) {
    EXPECT_FALSE(makeGameServiceChannel(DesktopOptions{}, [](const std::string&) {}));
    DesktopOptions untrusted = online("ann");
    // The address and the player name stay set, so only the absent authority can be the reason for
    // the refusal.
    untrusted.serviceCa.clear();
    EXPECT_FALSE(makeGameServiceChannel(untrusted, [](const std::string&) {}))
        << "never online without checking whom it talks to";
}

}  // namespace
}  // namespace gridora::desktop::game_service::testing
