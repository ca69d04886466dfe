// The five-in-a-row scene's pause overlay, its back key, leaving, and a scene replaced while
// the computer thinks.

#include <string>

#include "engine2d/base/RefPtr.h"
#include "gridora/menus/title_scene.h"
#include "tests/e2e/five_fixture.h"
#include "tests/e2e/running_layer.h"

namespace gridora::e2e {
namespace {

class FivePauseTest : public FiveFixture {};

// The computer thinks on its own thread while the scene stands still: its move is taken up
// when the game goes on, however long the pause, and its 40 s deadline does not run meanwhile.
TEST_F(FivePauseTest, PauseWhileTheComputerThinks) {
    start({.level = 2});
    untilPlaying();
    OmokAiThread::setThinkDelayScale(1);
    place(7, 7);
    tapPause();
    ASSERT_TRUE(overlayShown());
    EXPECT_EQ(state(), kStatePaused);
    scene_->getAiThread().waitUntilDone();
    driver_->advance(60.0F);
    EXPECT_EQ(game().turn, game().opp->stone);
    EXPECT_EQ(stonesShown("game/o.png"), 0U) << "nothing moves under the overlay";
    tapNode("game/bar_continue.png");
    EXPECT_EQ(state(), kStatePlaying);
    computerMoves();
    EXPECT_EQ(stonesOnBoard(kStoneSecond), 1) << "the move was placed, not skipped";
    EXPECT_EQ(game().turn, game().my->stone);
    driver_->advance(0.25F);
    EXPECT_EQ(stonesShown("game/o.png"), 1U);
}

TEST_F(FivePauseTest, ContinueResumesTheClockWhereItStood) {
    start({.mode = 1});
    untilPlaying();
    driver_->advance(2.0F);
    const float elapsed = game().my->elapsed;
    tapPause();
    EXPECT_TRUE(app().holdHostAnswers);
    driver_->advance(120.0F);
    EXPECT_EQ(game().my->elapsed, elapsed);
    EXPECT_EQ(game().turn, kStoneFirst);
    tapNode("game/bar_continue.png");
    EXPECT_FALSE(overlayShown());
    EXPECT_FALSE(app().holdHostAnswers);
    driver_->advance(0.5F);
    EXPECT_NEAR(game().my->elapsed, elapsed + 0.5F, 0.02F);
    EXPECT_TRUE(commands("leavematch").empty()) << "no pause limit outside online games";
}

// Retry keeps the level and the marks; the new game starts with the start effect on an empty
// board.
TEST_F(FivePauseTest, RetryFromTheOverlayStartsTheGameAgain) {
    start({.level = 5, .firstMove = false});
    OmokAiThread::setThinkDelayScale(kStalled);
    untilPlaying();
    computerSkipped();
    place(7, 7);
    computerSkipped();
    place(7, 8);
    tapPause();
    tapNode("game/bar_retry.png");
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->getMessageLabel()->getString(), shownText("gameretry"));
    tapNode("common/button_yes.png");
    driver_->advance(0.1F);
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(state(), kStateStartEffect);
    EXPECT_EQ(stonesOnBoard(kStoneFirst) + stonesOnBoard(kStoneSecond), 0);
    EXPECT_EQ(stonesShown("game/o.png"), 0U);
    EXPECT_FALSE(shows("last_move"));
    untilPlaying();
    EXPECT_EQ(game().level, 5);
    EXPECT_EQ(game().my->stone, kStoneSecond);
    EXPECT_EQ(game().moveCount, 0);
    // The question is gone for good: the next pause shows the overlay alone.
    tapPause();
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(FivePauseTest, MenuFromTheOverlayAsksAndLeavesToTheTitle) {
    start({.level = 2});
    untilPlaying();
    place(7, 7);
    tapPause();
    tapNode("game/bar_menu.png");
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->getMessageLabel()->getString(), shownText("gamegiveup"));
    tapNode("common/button_no.png");
    driver_->advance(0.1F);
    EXPECT_TRUE(overlayShown()) << "no keeps the game paused";
    tapNode("game/bar_menu.png");
    tapNode("common/button_yes.png");
    driver_->advance(1.2F);
    scene_ = nullptr;
    EXPECT_EQ(currentScene(), nullptr);
    EXPECT_NE(runningLayer<TitleScene>(*driver_), nullptr);
    EXPECT_TRUE(app().titleActive);
    EXPECT_FALSE(app().inPlayScene);
    EXPECT_EQ(host_->callsOf(host::methods::kShowFullAd).size(), 1U);
}

TEST_F(FivePauseTest, BackKeyAsksAndTheOverlayClosesOnIt) {
    start({.mode = 1});
    untilPlaying();
    driver_->backKey();
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->getMessageLabel()->getString(), shownText("gamegiveup"));
    EXPECT_EQ(soundsPlayed("pop_warn.wav"), 1);
    tapNode("common/button_no.png");
    driver_->advance(0.1F);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(state(), kStatePlaying);

    tapPause();
    driver_->backKey();
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(state(), kStatePlaying);
    EXPECT_EQ(popup(), nullptr) << "the overlay's back key asks nothing";

    driver_->backKey();
    tapNode("common/button_yes.png");
    driver_->advance(1.2F);
    scene_ = nullptr;
    EXPECT_NE(runningLayer<TitleScene>(*driver_), nullptr);
}

// Under the back key's question the game waits as under the overlay: the clock, and the
// computer's move, which is taken up (not skipped by its deadline) once the answer is no.
TEST_F(FivePauseTest, TheQuitQuestionHoldsTheGameUntilItIsAnswered) {
    start({.level = 2});
    untilPlaying();
    OmokAiThread::setThinkDelayScale(1);
    place(7, 7);
    driver_->backKey();
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(state(), kStatePaused);
    scene_->getAiThread().waitUntilDone();
    driver_->advance(60.0F);
    EXPECT_EQ(game().turn, game().opp->stone);
    EXPECT_EQ(game().moveCount, 1);
    tapNode("common/button_no.png");
    EXPECT_EQ(state(), kStatePlaying);
    computerMoves();
    EXPECT_EQ(stonesOnBoard(kStoneSecond), 1) << "the move was placed, not skipped";
    const float elapsed = game().my->elapsed;
    driver_->backKey();
    driver_->advance(kOmokMoveTime * 2);
    EXPECT_EQ(game().my->elapsed, elapsed);
    EXPECT_EQ(game().turn, game().my->stone);
    driver_->backKey();
    EXPECT_EQ(state(), kStatePlaying) << "the back key answers no";
    driver_->advance(0.5F);
    EXPECT_NEAR(game().my->elapsed, elapsed + 0.5F, 0.02F);
}

// The next scene resets the one board while the scene it replaces still exists: the computer
// of that one must not play on the new game's board.
TEST_F(FivePauseTest, AReplacedSceneStopsItsComputerBeforeTheNextGameStarts) {
    start({.level = 8});
    untilPlaying();
    OmokAiThread::setThinkDelayScale(1);
    place(7, 7);
    const engine2d::RefPtr<PlayScene> old = scene_;
    ASSERT_FALSE(old->getAiThread().isDone()) << "the computer is thinking";
    driver_->director().replaceScene(engine2d::TransitionFade::create(0.5F, PlayScene::scene()));
    old->getAiThread().waitUntilDone();
    EXPECT_FALSE(old->getAiThread().getResult()) << "stopped before it played";
    EXPECT_EQ(stonesOnBoard(kStoneFirst) + stonesOnBoard(kStoneSecond), 0);
    driver_->advance(2.0F);
    scene_ = currentScene();
    ASSERT_NE(scene_, old.get());
    untilPlaying();
    EXPECT_EQ(stonesOnBoard(kStoneFirst) + stonesOnBoard(kStoneSecond), 0);
    place(3, 3);
    EXPECT_EQ(stonesOnBoard(kStoneFirst), 1);
}

}  // namespace
}  // namespace gridora::e2e
