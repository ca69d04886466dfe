// The title's part of online play: the opponent's record opens the match with the first move
// decided alike on both devices, or refuses it; the room's events and errors show there.

#include <string>
#include <vector>

#include "gridora/testing/recording_host.h"
#include "tests/e2e/title_fixture.h"

namespace gridora::e2e {
namespace {

class TitleMatchTest : public TitleFixture {
protected:
    void SetUp() override {
        TitleFixture::SetUp();
        app().loggedIn = true;
        app().myInfo.parid = "p-ann";
        app().oppInfo.parid = "p-bob";
    }

    // The player asks for a match of the rule, and the game service pairs them.
    void askForMatch(const engine2d::Vec2& button = kOnline) {
        openTitle();
        tap(button);
        tapNode("title/ch_play_btn.png");
        ASSERT_TRUE(title()->isMatchRequestOpen());
    }

    void deliver(const std::string& command, const std::string& payload) {
        host::RecordingHost::deliverAnswer(command, payload);
        driver_->advance(0.05F);
    }
    void record(int win, int lose, int version = 2, const std::string& country = "JP") {
        deliver("onmessage", R"({"command": "sendsavedata", "win": )" + std::to_string(win) +
                                 R"(, "lose": )" + std::to_string(lose) + R"(, "ver": )" +
                                 std::to_string(version) + R"(, "country": ")" + country + R"("})");
    }
    PlayScene* match() const { return runningLayer<PlayScene>(*driver_); }
};

TEST_F(TitleMatchTest, TheRecordOpensTheMatchWithTheFirstMoveDecided) {
    struct Case {
        int myWin, myLose, oppWin, oppLose;
        const char* myId;
        const char* oppId;
        bool first;
    };
    for (const Case c :
         {Case{5, 2, 3, 0, "a", "b", false}, Case{3, 0, 5, 2, "a", "b", true},
          Case{5, 3, 5, 2, "a", "b", true}, Case{5, 2, 5, 3, "a", "b", false},
          Case{1, 1, 1, 1, "p-ann", "p-bob", true}, Case{1, 1, 1, 1, "p-bob", "p-ann", false},
          Case{1, 1, 1, 1, "p-an", "p-ann", true}, Case{1, 1, 1, 1, "p-ann", "p-an", false},
          Case{1, 1, 1, 1, "", "x", true}}) {
        SCOPED_TRACE(std::string(c.myId) + " " + c.oppId + " " + std::to_string(c.myWin));
        app().myInfo.win = c.myWin;
        app().myInfo.lose = c.myLose;
        app().myInfo.parid = c.myId;
        app().oppInfo.parid = c.oppId;
        askForMatch();
        app().sendMyWinLose();  // as "setopp" sends it
        record(c.oppWin, c.oppLose);
        EXPECT_EQ(app().playSettings.firstMove, c.first);
        // The other device, on the mirrored numbers, decides the other way.
        EXPECT_EQ(TitleScene::movesFirst(c.oppWin, c.oppLose, c.myWin, c.myLose, c.oppId, c.myId),
                  !c.first);
        EXPECT_EQ(commands("gamestart").size(), 1U);
        EXPECT_EQ(PlayScene::m_gamemode, 2);
        EXPECT_EQ(PlayScene::m_game33Mode, 0);
        EXPECT_EQ(app().oppInfo.win, c.oppWin);
        afterFade();
        ASSERT_NE(match(), nullptr);
        EXPECT_TRUE(commands("leavematch").empty()) << "the request was answered";
        TearDown();
        SetUp();
    }
}

TEST_F(TitleMatchTest, BothDevicesDecideFromTheRecordsTheyExchanged) {
    app().myInfo.win = 5;
    app().myInfo.lose = 2;
    askForMatch(kOnline33);
    app().sendMyWinLose();
    // The cloud copy raises the local record after it was sent: the other device still has
    // 5 and 2.
    app().myInfo.win = 9;
    record(5, 3);
    EXPECT_FALSE(app().playSettings.firstMove) << "5-2 against 5-3: the other side opens";
    EXPECT_EQ(PlayScene::m_game33Mode, 1);
    EXPECT_EQ(app().oppInfo.country, "jp");
}

TEST_F(TitleMatchTest, ARecordWithoutARequestOpensNothing) {
    openTitle();
    record(1, 1);
    afterFade();
    EXPECT_EQ(match(), nullptr);
    EXPECT_TRUE(commands("gamestart").empty());
    EXPECT_TRUE(commands("leavematch").empty());
}

TEST_F(TitleMatchTest, AnOlderPeerIsRefusedAndANewerOneIgnored) {
    askForMatch();
    record(1, 1, 3);
    afterFade();
    EXPECT_EQ(match(), nullptr);
    EXPECT_TRUE(commands("leavematch").empty());
    EXPECT_EQ(popup(), nullptr);

    record(1, 1, 1);
    EXPECT_EQ(commands("leavematch").size(), 1U);
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->getMessageLabel()->getString(), shownText("gameprotocolversionerror"));
    EXPECT_FALSE(title()->isMatchRequestOpen());
    afterFade();
    EXPECT_EQ(match(), nullptr);
}

TEST_F(TitleMatchTest, EqualIdsAreRefused) {
    app().oppInfo.parid = app().myInfo.parid;
    askForMatch();
    record(1, 1);
    afterFade();
    EXPECT_EQ(match(), nullptr) << "both devices would open";
    EXPECT_EQ(commands("leavematch").size(), 1U);
    EXPECT_NE(popup(), nullptr);
}

TEST_F(TitleMatchTest, RoomEventsAndErrorsShowAsPopups) {
    struct Case {
        const char* command;
        std::string payload;
        std::string shown;
    };
    for (const Case& c :
         {Case{"onsetdata", R"({"setdatacom": "disconroom"})", shownText("roomdisconnected")},
          Case{"onsetdata", R"({"setdatacom": "OPPOUT"})", shownText("oppout")},
          Case{"onerror", "no server", "\n[no server]"}}) {
        SCOPED_TRACE(c.payload);
        openTitle();
        deliver(c.command, c.payload);
        ASSERT_NE(popup(), nullptr);
        EXPECT_EQ(popup()->getMessageLabel()->getString(), c.shown);
        EXPECT_FALSE(popup()->getCloseButton()->isVisible());
        tapIn(popup(), "common/button_done.png");
        driver_->advance(0.1F);
        EXPECT_EQ(popup(), nullptr);
        EXPECT_TRUE(title()->isTouchEnabled());
        TearDown();
        SetUp();
    }
}

}  // namespace
}  // namespace gridora::e2e
