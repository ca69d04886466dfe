// The five-in-a-row scene drawn by SDL's software renderer at the moments people look at: a
// touch and a selection, the pause overlay, a won game with its sparks and result, the
// double-three markers, and an online match with its ping and record panels (see screens.h).

#include <string>
#include <utility>
#include <vector>

#include "gridora/engines/omok_ai.h"
#include "tests/e2e/five_fixture.h"
#include "tests/e2e/five_online_fixture.h"
#include "tests/e2e/screens.h"

namespace gridora::e2e {
namespace {

class FiveScreensTest : public ScreensOf<FiveFixture> {
protected:
    // Moves of a realistic game: the player's are the ones the strongest computer would play
    // in its place, worked out on a copy of the board.
    void playAgainstTheComputer(int moves) {
        for (int i = 0; i < moves && state() == kStatePlaying; ++i) {
            OmokBoard copy = g_omok;
            O_play_ai(2, 0, game().my->stone, copy);
            place(O_get_lastY(copy), O_get_lastX(copy));
            computerMoves();
        }
    }
};

TEST_F(FiveScreensTest, AGameAgainstTheComputerToAWinAndThePause) {
    start({.level = 5});
    untilPlaying();
    playAgainstTheComputer(7);
    ASSERT_EQ(state(), kStatePlaying);
    untilBoardOpen();
    driver_->advance(0.3F);
    const engine2d::Vec2 point = cellPoint(4, 10);
    driver_->press(point.x, point.y);
    save("five_touch.png");
    driver_->release(point.x, point.y);
    // When the OK button's arrows have slid in beside it.
    const engine2d::Node* arrow = named("game/ani_okbtn_1.png");
    stepUntil([&] { return arrow->convertToWorldSpaceAR(engine2d::Vec2()).x > 60; }, 2.0F);
    save("five_select.png");

    tapPause();
    save("five_pause.png");
    tapNode("game/bar_continue.png");

    // A second game that the player wins along row 2 while the computer's moves are skipped.
    scene_->retryGame();
    OmokAiThread::setThinkDelayScale(kStalled);
    untilPlaying();
    for (int column = 4; column <= 8; ++column) {
        place(2, column);
        if (state() == kStatePlaying) {
            computerSkipped();
        }
    }
    ASSERT_EQ(state(), kStateClosingSingle);
    driver_->advance(0.35F);
    save("five_won.png");
    toResult();
    driver_->advance(0.6F);
    save("five_result.png");
}

TEST_F(FiveScreensTest, TheDoubleThreeMarkersOnline) {
    app().oppInfo.name = "Rival";
    app().oppInfo.country = "JP";
    app().myInfo.country = "KR";
    app().myInfo.win = 12;
    app().myInfo.lose = 7;
    app().oppInfo.win = 9;
    app().oppInfo.lose = 10;
    start({.mode = 2, .doubleThree = 1});
    game().setState(kStateHandshakeDone);
    untilPlaying();
    for (const auto& [row, column] : {std::pair{7, 5}, {7, 6}, {5, 8}, {6, 8}, {9, 9}}) {
        place(row, column);
        scene_->setTimeOver();  // the opponent's turn, scripted
    }
    driver_->advance(1.5F);
    save("five_double_three.png");
}

class FiveOnlineScreensTest : public ScreensOf<FiveOnlineFixture> {};

// The other device is scripted: its moves, its slow answer to a ping, its record after the game.
TEST_F(FiveOnlineScreensTest, AnOnlineMatchWithThePingAndTheRecords) {
    startMatch(0);
    handshake();
    const std::pair<int, int> mine[] = {{7, 7}, {7, 8}, {6, 8}, {8, 6}, {9, 5}};
    const std::pair<int, int> theirs[] = {{8, 7}, {6, 7}, {5, 9}, {7, 9}};
    for (int i = 0; i < 4; ++i) {
        place(mine[i].first, mine[i].second);
        peerMoves(theirs[i].first, theirs[i].second);
    }
    const std::size_t pings = sent("ping").size();
    stepUntil([&] { return sent("ping").size() > pings; }, 5.1F);
    driver_->advance(1.5F);
    fromPeer(R"({"command": "pingack"})");
    untilBoardOpen();
    driver_->advance(0.3F);
    save("five_online.png");

    place(mine[4].first, mine[4].second);
    peerMoves(4, 4);
    place(10, 4);
    toResult();
    fromPeer(R"({"command": "sendsavedata", "win": 3, "lose": 5, "ver": 2, "country": "JP"})");
    driver_->advance(0.6F);
    save("five_online_result.png");
}

}  // namespace
}  // namespace gridora::e2e
