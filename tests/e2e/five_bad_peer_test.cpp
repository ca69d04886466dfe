// A device on the other side that does not play by the rules: moves off the board, out of turn,
// on taken cells, repeated, out of order, huge or no JSON at all, a bad country or name. Each is
// refused with the board as it was; repeated bad moves end the match.

#include <string>
#include <vector>

#include "tests/e2e/five_online_fixture.h"

namespace gridora::e2e {
namespace {

class FiveBadPeerTest : public FiveOnlineFixture {
protected:
    // The local player has moved at (7, 7); the other device is to move as turn 1.
    void opponentToMove() {
        startMatch(0, true);
        handshake();
        place(7, 7);
        ASSERT_FALSE(myTurn());
    }
};

struct BadMove {
    const char* what;
    std::string message;
};

TEST_F(FiveBadPeerTest, BadMovesAreRefusedAndLeaveTheBoardAsItWas) {
    const std::vector<BadMove> cases = {
        {"column past the board", move(3, 15, 1)},
        {"row below the board", move(-1, 3, 1)},
        {"far outside",
         R"({"command": "msg_main_trunend", "x": 100000, "y": -7, "n": 1, "game": 0})"},
        {"on a taken cell", move(7, 7, 1)},
        {"a fraction", R"({"command": "msg_main_trunend", "x": 3.5, "y": 3, "n": 1, "game": 0})"},
        {"a text", R"({"command": "msg_main_trunend", "x": "3", "y": 3, "n": 1, "game": 0})"},
        {"no cell", R"({"command": "msg_main_trunend", "n": 1, "game": 0})"},
        {"no turn number", R"({"command": "msg_main_trunend", "x": 3, "y": 3})"},
        {"a turn ahead", move(3, 3, 2)},
        {"a game ahead", move(3, 3, 1, 1)},
    };
    for (const BadMove& c : cases) {
        SCOPED_TRACE(c.what);
        opponentToMove();
        const std::string board = boardText();
        fromPeer(c.message);
        EXPECT_EQ(boardText(), board);
        EXPECT_FALSE(myTurn()) << "still the other side's move";
        EXPECT_EQ(scene_->getBadMoves(), 1);
        EXPECT_TRUE(sent("msg_main_trunend_Ack").empty());
        // The right move still counts.
        peerMoves(3, 3);
        EXPECT_EQ(O_get_point(3, 3), kStoneSecond);
        EXPECT_TRUE(myTurn());
        TearDown();
        SetUp();
        peerTurns_ = 0;
    }
}

TEST_F(FiveBadPeerTest, AMoveOnTheLocalPlayersTurnPlacesNothing) {
    startMatch(0, true);
    handshake();
    const std::string board = boardText();
    fromPeer(move(3, 3, 0));
    EXPECT_EQ(boardText(), board) << "not a stone of the local colour";
    EXPECT_TRUE(myTurn());
    EXPECT_EQ(scene_->getBadMoves(), 1);
    place(7, 7);
    EXPECT_EQ(O_get_point(7, 7), kStoneFirst);
}

TEST_F(FiveBadPeerTest, RepeatedAndReorderedMessagesAreTakenOnceInTurn) {
    opponentToMove();
    const std::string first = move(3, 3, 1);
    fromPeer(first);
    fromPeer(first);
    place(8, 8);
    // The next move comes before a repeat of the one before.
    const std::string second = move(4, 4, 3);
    fromPeer(second);
    fromPeer(first);
    fromPeer(second);
    EXPECT_EQ(stonesOnBoard(kStoneSecond), 2);
    EXPECT_EQ(scene_->getBadMoves(), 0);
    EXPECT_TRUE(myTurn());
}

TEST_F(FiveBadPeerTest, HugeAndBrokenTextsAreDropped) {
    opponentToMove();
    const std::string board = boardText();
    const std::string padding(peer::kMaxMessageBytes, ' ');
    for (const std::string& text :
         {R"({"command": "msg_main_trunend", "x": 3, "y": 3, "n": 1, "game": 0)" + padding + "}",
          std::string("not json"), std::string(R"(["msg_main_trunend", 3, 3])"),
          std::string(R"({"command": "msg_main_nothing"})"), std::string(200000, '['),
          std::string("\0\xff\xfe", 3)}) {
        fromPeer(text);
    }
    EXPECT_EQ(boardText(), board);
    EXPECT_EQ(scene_->getBadMoves(), 0) << "no move at all, nothing to count";
    peerMoves(3, 3);
    EXPECT_EQ(O_get_point(3, 3), kStoneSecond);
}

TEST_F(FiveBadPeerTest, RepeatedBadMovesEndTheMatch) {
    opponentToMove();
    for (int i = 0; i < PlayScene::kMaxBadMoves; ++i) {
        EXPECT_EQ(popup(), nullptr) << i;
        fromPeer(move(7, 7, 1));
    }
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->getMessageLabel()->getString(), shownText("gameprotocolversionerror"));
    // Nothing it sends counts any more, and the game runs no further.
    fromPeer(move(3, 3, 1));
    EXPECT_EQ(O_get_point(3, 3), 0);
    EXPECT_EQ(state(), kStateResultShown);
    tapNode("common/button_done.png");
    EXPECT_EQ(commands("leavematch").size(), 1U);
    EXPECT_EQ(app().getSaveData().getLose(), 0) << "the other device broke the game";
}

TEST_F(FiveBadPeerTest, TheOtherDevicesCountryAndNameAreOnlyShown) {
    for (const char* country : {"../../../etc/passwd", "j", "jpn", "日本", "%s"}) {
        SCOPED_TRACE(country);
        app().oppInfo.country = country;
        app().oppInfo.name = std::string(300, 'W') + "\n";
        start({.mode = 2});
        EXPECT_EQ(named("flag_opp"), nullptr) << "no flag";
        EXPECT_EQ(labelText("name_opp"), std::string(peer::kMaxShownNameChars, 'W'));
        TearDown();
        SetUp();
    }
    app().oppInfo.country = "JP";
    start({.mode = 2});
    EXPECT_NE(named("flag_opp"), nullptr);
}

}  // namespace
}  // namespace gridora::e2e
