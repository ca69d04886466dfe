// The five-in-a-row scene drawn by SDL's software renderer at the moments people look at: a
// touch and a selection, the pause overlay, a won game with its sparks and result, and the
// double-three markers (see screens.h).

#include <string>
#include <utility>
#include <vector>

#include "gridora/engines/omok_ai.h"
#include "tests/e2e/five_fixture.h"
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

}  // namespace
}  // namespace gridora::e2e
