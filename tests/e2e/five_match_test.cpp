// An online match as the scene plays it with the other device scripted by the test: the start
// handshake, moves and time-outs both ways, results with their records, give-up, retry, the
// ping, the game service's room events and errors, and leaving.

#include <string>

#include "gridora/app/save_data.h"
#include "gridora/play/play_flow.h"
#include "tests/e2e/five_online_fixture.h"

namespace gridora::e2e {
namespace {

// Plays whole online matches with the test standing in for the other device: fromPeer() and
// roomEvent() feed messages and room events in, while sent() and commands() show what the scene
// gave out in return. A match goes from the handshake through turns to a result, and from there to
// a retry or to leaving. Messages carry a turn or game number, which lets the scene drop repeats
// and leftovers of an earlier game. The logs of sent messages grow through a whole test, so the
// counts expected later include what was sent before.
class FiveMatchTest : public FiveOnlineFixture {
protected:
    // The arguments come in the opposite order to those of startMatch(), which takes the
    // double-three rule first. The handshake has to follow the start, because the scene stays in
    // kStateNew until the opening is answered.
    void playing(bool firstMove = true, int32_t doubleThree = 0) {
        startMatch(doubleThree, firstMove);
        handshake();
    }

    // The local player makes a five on row 7 from column 3; the other device answers on row 0.
    void localFive() {
        // Needs the local player to open. The other device then has four stones on row 0, columns
        // 4 to 7, when the local five is complete; if it opened, it would also hold column 3 and
        // finish its own five first.
        for (int column = 3; column <= 7; ++column) {
            if (!myTurn()) {
                peerMoves(0, column);
            }
            place(7, column);
        }
    }
    // The other device makes a five on row 9; the local player answers on row 0.
    void peerFive() {
        for (int column = 0; column < 5; ++column) {
            if (myTurn()) {
                // The answers go to columns 1, 3, 5, 7 and 9, with gaps between them, so the local
                // player can't make a five before the other device does.
                place(0, 2 * column + 1);
            }
            peerMoves(9, column);
        }
    }

    int popupsShown() const {
        return static_cast<int>(driver_
                                    ->findAll([](const engine2d::Node& node) {
                                        return dynamic_cast<const PopLayer*>(&node) != nullptr &&
                                               node.getParent() != nullptr;
                                    })
                                    .size());
    }
    bool onTitleAfterFade(float seconds) {
        // Call this after the leaving has begun but before its fade has run. The old scene is kept
        // just as a pointer to compare with and is never read through, as it may be gone after the
        // fade.
        const engine2d::Scene* left = driver_->director().getRunningScene();
        driver_->advance(seconds + 0.1F);
        return driver_->director().getRunningScene() != left;
    }
};

TEST_F(FiveMatchTest, TheFirstMoverRepeatsItsOpeningUntilItIsAnswered) {
    startMatch(0, true);
    EXPECT_EQ(sent("msg_main_init").size(), 1U);
    driver_->advance(2.5F);
    // One opening went out at the start and two more within 2.5 s.
    EXPECT_EQ(sent("msg_main_init").size(), 3U) << "the other scene may not have been there";
    EXPECT_EQ(state(), kStateNew);
    // The answer is in capitals here and in small letters below: the scene has to take the command
    // in either case.
    fromPeer(R"({"command": "MSG_MAIN_INIT_ACK"})");
    untilPlaying();
    const std::size_t openings = sent("msg_main_init").size();
    driver_->advance(3.0F);
    EXPECT_EQ(sent("msg_main_init").size(), openings);
    fromPeer(R"({"command": "msg_main_init_ack"})");
    EXPECT_EQ(state(), kStatePlaying) << "a repeated answer starts nothing";
}

TEST_F(FiveMatchTest, TheSecondMoverAnswersEveryOpeningAndStartsOnce) {
    startMatch(0, false);
    // Three seconds is long enough for a first mover to have repeated its opening, so silence here
    // shows that the second mover waits.
    driver_->advance(3.0F);
    EXPECT_TRUE(sent("msg_main_init").empty());
    EXPECT_EQ(state(), kStateNew);
    fromPeer(R"({"command": "msg_main_init", "first": 0})");
    EXPECT_EQ(sent("msg_main_init_ack").size(), 1U);
    untilPlaying();
    // The first mover goes on repeating its opening until an answer arrives, so a repeat has to be
    // answered again without restarting the game.
    fromPeer(R"({"command": "msg_main_init", "first": 0})");
    EXPECT_EQ(sent("msg_main_init_ack").size(), 2U);
    EXPECT_EQ(state(), kStatePlaying);
    EXPECT_FALSE(myTurn());
}

TEST_F(FiveMatchTest, MovesGoBothWaysAsColumnAndRowAndARepeatIsTakenOnce) {
    playing();
    place(7, 3);
    ASSERT_EQ(sent("msg_main_trunend").size(), 1U);
    // place() takes row then column, while the message has x for the column and y for the row: (7,
    // 3) goes out as x 3, y 7. The opening move is turn 0.
    const Json::Value mine = sent("msg_main_trunend").front();
    EXPECT_EQ(mine["x"].asInt(), 3);
    EXPECT_EQ(mine["y"].asInt(), 7);
    EXPECT_EQ(mine["n"].asInt(), 0);
    EXPECT_EQ(mine["game"].asInt(), 0);

    const std::string theirs = move(3, 7, 1);
    fromPeer(theirs);
    EXPECT_EQ(O_get_point(3, 7), kStoneSecond) << "x is the column, y the row";
    ASSERT_EQ(sent("msg_main_trunend_Ack").size(), 1U);
    EXPECT_EQ(sent("msg_main_trunend_Ack").front()["n"].asInt(), 1);
    EXPECT_TRUE(myTurn());
    const std::string board = boardText();
    fromPeer(theirs);
    EXPECT_EQ(boardText(), board) << "the repeat changes nothing";
    EXPECT_TRUE(myTurn());
    EXPECT_EQ(scene_->getBadMoves(), 0) << "a repeat is no fault";
    EXPECT_EQ(game().moveCount, 2);
}

TEST_F(FiveMatchTest, TimeOutsPassTheTurnOnlyOnTheirOwnSide) {
    playing();
    timeOut();
    ASSERT_EQ(sent("msg_main_timeover").size(), 1U);
    EXPECT_EQ(sent("msg_main_timeover").front()["n"].asInt(), 0);
    EXPECT_FALSE(myTurn());
    // The other device's clock is its own: here it only shows.
    passTurnAfter(kOmokMoveTime);
    EXPECT_FALSE(myTurn());
    EXPECT_EQ(sent("msg_main_timeover").size(), 1U);
    peerTimesOut();
    EXPECT_TRUE(myTurn());
    // On the local player's turn the other device has no time to run out.
    fromPeer(timeOver(turnsTaken()));
    EXPECT_TRUE(myTurn());
    EXPECT_EQ(scene_->getBadMoves(), 1);
}

TEST_F(FiveMatchTest, AWonGameIsCountedReportedAndSentToTheOtherDevice) {
    playing();
    localFive();
    toResult();
    EXPECT_EQ(tile("sign"), 0);
    EXPECT_EQ(app().getSaveData().getWin(), 1);
    // Two separate counters: the saved data goes from 0 to 1, while the player's match record goes
    // from 5 to 6. The record is what the label shows and what the other device is sent.
    EXPECT_EQ(app().myInfo.win, 6);
    EXPECT_EQ(labelText("win_my"), "6");
    ASSERT_EQ(commands("changeleaderboard2").size(), 1U);
    EXPECT_EQ(commands("changeleaderboard2").front()["value"].asInt(), 18);
    EXPECT_GT(soundsPlayed("win.wav"), 0);
    const std::vector<Json::Value> records = sent("sendsavedata");
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records.front()["win"].asInt(), 6);
    EXPECT_EQ(records.front()["lose"].asInt(), 2);
    EXPECT_TRUE(shows("game/bar_retry.png"));
}

TEST_F(FiveMatchTest, ALostGameIsCountedWithoutReports) {
    playing();
    peerFive();
    toResult();
    EXPECT_EQ(tile("sign"), 1);
    EXPECT_EQ(app().getSaveData().getLose(), 1);
    EXPECT_EQ(labelText("lose_my"), "3");
    EXPECT_TRUE(commands("changeleaderboard2").empty());
    // A loss still sends the record to the other device, though nothing goes to the leaderboard.
    EXPECT_EQ(sent("sendsavedata").size(), 1U);
    // The other device's record, as it sends it after its game, shows at once.
    fromPeer(R"({"command": "sendsavedata", "win": 4, "lose": 4, "ver": 2, "country": "JP"})");
    EXPECT_EQ(labelText("win_opp"), "4");
}

TEST_F(FiveMatchTest, RetryNeedsBothSidesAndTheLastMoverOpensSecond) {
    playing();
    localFive();
    toResult();
    tapNode("game/bar_retry.png");
    EXPECT_EQ(toasts().back(), "Wait for other players.");
    ASSERT_EQ(sent("msg_main_retry").size(), 1U);
    EXPECT_EQ(sent("msg_main_retry").front()["game"].asInt(), 0);
    tapNode("game/bar_retry.png");
    EXPECT_EQ(sent("msg_main_retry").size(), 1U) << "asked once";
    driver_->advance(2.0F);
    EXPECT_EQ(state(), kStateResultShown);
    // The request has to name the game just finished, which is game 0. One for game 1 is ignored
    // even though the local player is already waiting.
    fromPeer(gameMessage("msg_main_retry", 1));
    EXPECT_EQ(state(), kStateResultShown) << "a retry of another game is not this one's";
    fromPeer(gameMessage("msg_main_retry", 0));
    untilPlaying();
    EXPECT_EQ(game().my->stone, kStoneSecond) << "the winner made the last move";
    EXPECT_EQ(stonesOnBoard(1) + stonesOnBoard(2), 0);
    // The new game's turns count from its start.
    gameIndex_ = 1;
    // The log of sent moves still holds the first game's, so the offset takes them off again: with
    // five local moves sent it is -5, and the other device opens the new game as turn 0.
    peerTurns_ = -static_cast<int>(sent("msg_main_trunend").size());
    peerMoves(7, 7);
    EXPECT_EQ(O_get_point(7, 7), kStoneFirst);
}

TEST_F(FiveMatchTest, UnderTheDoubleThreeRuleTheStonesSwap) {
    // The local player begins with the second stone, so after the swap it holds the first.
    playing(false, 1);
    peerFive();
    toResult();
    tapNode("game/bar_retry.png");
    fromPeer(gameMessage("msg_main_retry"));
    untilPlaying();
    EXPECT_EQ(game().my->stone, kStoneFirst);
}

TEST_F(FiveMatchTest, AnOpponentsRetryDuringTheClosingWaitsForTheResult) {
    playing();
    localFive();
    ASSERT_EQ(state(), kStateClosingVersus);
    // The request comes before the result screen is up and isn't sent again. The scene has to
    // remember it, so that the local player's own tap is enough to start the next game.
    fromPeer(gameMessage("msg_main_retry"));
    toResult();
    tapNode("game/bar_retry.png");
    untilPlaying();
    EXPECT_EQ(game().my->stone, kStoneSecond);
}

TEST_F(FiveMatchTest, GivingUpLosesAndTheOtherSidesGiveUpWins) {
    playing();
    tapPause();
    // Nodes are found by their picture, and the pause menu's give-up button has the same one as
    // retry on the result screen. Here it asks for a confirmation first.
    tapNode("game/bar_retry.png");
    tapNode("common/button_yes.png");
    ASSERT_EQ(sent("msg_main_giveup").size(), 1U);
    toResult();
    EXPECT_EQ(tile("sign"), 1);
    EXPECT_EQ(app().getSaveData().getLose(), 1);

    tapNode("game/bar_retry.png");
    fromPeer(gameMessage("msg_main_retry"));
    untilPlaying();
    EXPECT_EQ(game().my->stone, kStoneFirst) << "the give-up's receiver counts as the winner";
    // Game 1 is being played by now, so a give-up numbered 0 is a leftover and must not win it.
    fromPeer(gameMessage("msg_main_giveup", 0));
    EXPECT_EQ(state(), kStatePlaying) << "a give-up of the game before";
    fromPeer(gameMessage("msg_main_giveup", 1));
    toResult();
    EXPECT_EQ(tile("sign"), 0);
    EXPECT_EQ(app().getSaveData().getWin(), 1);
}

TEST_F(FiveMatchTest, AGiveUpAfterTheGameEndedReturnsToTheTitle) {
    playing();
    localFive();
    toResult();
    fromPeer(gameMessage("msg_main_giveup"));
    EXPECT_EQ(commands("leavematch").size(), 1U);
    EXPECT_EQ(app().getSaveData().getWin(), 1) << "nothing more to win";
    EXPECT_TRUE(onTitleAfterFade(0.5F));
    // The scene has been replaced, so the fixture's pointer must not be used after this.
    scene_ = nullptr;
}

TEST_F(FiveMatchTest, TheBackgroundGivesUpAGameBeingPlayed) {
    playing();
    // Calls the scene's pause hook directly, as going to the background would.
    scene_->onPause();
    EXPECT_EQ(sent("msg_main_giveup").size(), 1U);
    EXPECT_TRUE(overlayShown());
}

TEST_F(FiveMatchTest, ThePingShowsTheAnswersDelay) {
    playing();
    const auto nextPing = [this] {
        // Returns in the frame where the ping goes out, so the time the test advances next is the
        // delay being measured. A failed assertion in here leaves just this lambda, not the test.
        const std::size_t before = sent("ping").size();
        ASSERT_TRUE(stepUntil([&] { return sent("ping").size() > before; }, 5.1F));
    };
    nextPing();
    driver_->advance(0.7F);
    fromPeer(R"({"command": "pingack"})");
    EXPECT_EQ(tile("ping"), 3) << "about 750 ms";
    nextPing();
    fromPeer(R"({"command": "pingack"})");
    EXPECT_EQ(tile("ping"), 4);

    fromPeer(R"({"command": "ping"})");
    EXPECT_EQ(sent("pingack").size(), 1U);
}

TEST_F(FiveMatchTest, FourUnansweredPingsAskWhetherToGoOn) {
    playing();
    // Four intervals send pings without asking anything; the popup comes when the fifth interval
    // ends with none of them answered.
    driver_->advance(4 * PlayScene::kPingInterval);
    EXPECT_EQ(popup(), nullptr);
    driver_->advance(PlayScene::kPingInterval);
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->getMessageLabel()->getString(), shownText("pingerror"));
    EXPECT_EQ(tile("ping"), 0);
    const std::size_t pings = sent("ping").size();
    tapNode("common/button_yes.png");
    driver_->advance(PlayScene::kPingInterval + 0.1F);
    EXPECT_EQ(sent("ping").size(), pings + 1) << "yes keeps the match, the pings start again";
    fromPeer(R"({"command": "pingack"})");
    EXPECT_EQ(tile("ping"), 4);

    // The answer above cleared the count, so it takes five full intervals again to bring the
    // question back.
    driver_->advance(5 * PlayScene::kPingInterval);
    ASSERT_NE(popup(), nullptr);
    tapNode("common/button_no.png");
    EXPECT_EQ(commands("leavematch").size(), 1U);
    EXPECT_EQ(app().getSaveData().getLose(), 1) << "the game being played is lost";
    EXPECT_TRUE(onTitleAfterFade(1.0F));
    scene_ = nullptr;
}

TEST_F(FiveMatchTest, TheOpponentLeavingWinsTheGameAndStopsIt) {
    playing();
    place(7, 7);
    roomEvent("oppout");
    // The result is there at once, with no closing animation to step through.
    EXPECT_EQ(state(), kStateResultShown);
    EXPECT_EQ(tile("sign"), 0);
    EXPECT_FALSE(shows("game/bar_retry.png")) << "nobody to play again";
    EXPECT_EQ(app().getSaveData().getWin(), 1);
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->getMessageLabel()->getString(), shownText("oppout"));
    // Nothing of the game runs on under the result.
    driver_->advance(2 * kOmokMoveTime);
    EXPECT_TRUE(sent("msg_main_timeover").empty());
    EXPECT_EQ(state(), kStateResultShown);

    // The room closes as well: one popup, one leaving.
    roomEvent("disconroom");
    roomEvent("oppout");
    EXPECT_EQ(popupsShown(), 1);
    tapNode("common/button_done.png");
    EXPECT_EQ(commands("leavematch").size(), 1U);
    EXPECT_EQ(app().getSaveData().getLose(), 0) << "a won game is not lost by leaving";
    EXPECT_TRUE(onTitleAfterFade(1.0F));
    scene_ = nullptr;
}

TEST_F(FiveMatchTest, TheRoomClosingDuringAGameAsksToLeave) {
    playing();
    roomEvent("disconroom");
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->getMessageLabel()->getString(), shownText("roomdisconnected"));
    tapNode("common/button_done.png");
    EXPECT_EQ(commands("leavematch").size(), 1U);
    // Unlike the opponent leaving, a closed room gives the local player no win: going out of the
    // unfinished game counts as a loss.
    EXPECT_EQ(app().getSaveData().getLose(), 1);
}

TEST_F(FiveMatchTest, TheRoomClosingAfterAGameOnlyTells) {
    playing();
    localFive();
    toResult();
    roomEvent("myoutend");
    EXPECT_FALSE(shows("game/bar_retry.png"));
    roomEvent("disconroom");
    // The game is already decided, so a toast is enough and the player may stay on the result.
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(toasts().back(), shownText("roomdisconnected"));
}

TEST_F(FiveMatchTest, AGameServiceErrorEndsTheMatch) {
    playing();
    deliver("onerror", "lost the server");
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->getMessageLabel()->getString(),
              shownText("playgameerror") + "\n[lost the server]");
    tapNode("common/button_done.png");
    EXPECT_EQ(commands("leavematch").size(), 1U);
    EXPECT_TRUE(onTitleAfterFade(1.0F));
    scene_ = nullptr;
}

TEST_F(FiveMatchTest, ALocalGameIgnoresTheMatchEvents) {
    start({.mode = 0});
    untilPlaying();
    // Errors of the game service can reach a local game too, for instance from a leaderboard
    // report, and must not stop it.
    deliver("onerror", "a leaderboard report failed");
    roomEvent("oppout");
    roomEvent("disconroom");
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(state(), kStatePlaying);
}

TEST_F(FiveMatchTest, LeavingDuringAGameLosesItOnceAndLeavesTheMatchOnce) {
    playing();
    driver_->backKey();
    tapNode("common/button_yes.png");
    EXPECT_EQ(commands("leavematch").size(), 1U);
    EXPECT_EQ(app().getSaveData().getLose(), 1);
    EXPECT_EQ(app().myInfo.lose, 3);
    EXPECT_TRUE(onTitleAfterFade(1.0F));
    scene_ = nullptr;
    // Checked again after the fade, because the old scene's going away could send the command or
    // count the loss a second time.
    EXPECT_EQ(commands("leavematch").size(), 1U) << "the scene has gone without leaving again";
    EXPECT_EQ(app().getSaveData().getLose(), 1);
}

TEST_F(FiveMatchTest, LeavingAfterTheGameStillLeavesTheMatch) {
    playing();
    localFive();
    toResult();
    tapNode("game/bar_menu.png");
    EXPECT_EQ(commands("leavematch").size(), 1U);
    // The game was won before the menu was tapped, so leaving adds no loss.
    EXPECT_EQ(app().getSaveData().getLose(), 0);
}

TEST_F(FiveMatchTest, AMatchNeverHeldByThePeersPause) {
    playing();
    fromPeer(R"({"command": "msg_main_pause"})");
    EXPECT_EQ(state(), kStatePlaying);
    // The other device's pause must neither stop the local game nor hold back answers: the moves
    // below go through both ways.
    EXPECT_FALSE(app().holdHostAnswers);
    place(7, 7);
    peerMoves(8, 8);
    EXPECT_EQ(O_get_point(8, 8), kStoneSecond);
}

}  // namespace
}  // namespace gridora::e2e
