// The pause overlay, the application going to the background, and the back key.

#include <string>
#include <utility>

#include "engine2d/scene/Transition.h"
#include "gridora/menus/title_scene.h"
#include "gridora/play/p3_pause_layer.h"
#include "gridora/ui/pop_layer.h"
#include "tests/e2e/play3_fixture.h"
#include "tests/e2e/running_layer.h"

namespace gridora::e2e {
namespace {

class Play3PauseTest : public Play3Fixture {
protected:
    // The game has gone and a title shows instead.
    bool onTheTitle() {
        // A true result leaves scene_ null, so a test that goes on to play must fetch the scene
        // again before it taps a cell or asks for the board.
        scene_ = currentScene();
        return scene_ == nullptr && runningLayer<TitleScene>(*driver_) != nullptr &&
               app().titleActive && !app().inPlayScene;
    }
};

TEST_F(Play3PauseTest, PauseHoldsTheGameAndContinueResumesIt) {
    start(0);
    untilPlaying();
    driver_->advance(1.0F);
    const float elapsed = game().my->elapsed;
    tapPause();
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(state(), kStatePaused);
    EXPECT_EQ(game().savedState, kStatePlaying);
    EXPECT_TRUE(app().holdHostAnswers);
    // Thirty seconds is far more than the 5 s a first move is given, so a clock that ran on would
    // time the move out and pass the turn.
    driver_->advance(30.0F);
    EXPECT_EQ(game().my->elapsed, elapsed) << "the clock stands still";
    EXPECT_EQ(game().turn, game().my->stone);
    tapNode("game/bar_continue.png");
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(state(), kStatePlaying);
    EXPECT_FALSE(app().holdHostAnswers);
    driver_->advance(0.5F);
    // A frame lasts 1/60 s, about 0.017 s, so the tolerance forgives one frame of drift but not
    // two.
    EXPECT_NEAR(game().my->elapsed, elapsed + 0.5F, 0.02F);
}

TEST_F(Play3PauseTest, PauseDuringTheStartEffectDelaysPlayByItsLength) {
    start(0);
    // Single frames stop the loop on the first frame of the effect. A coarser step could overshoot
    // and spoil the sums below, which leave only 0.1 s of room.
    while (state() != kStateStartEffect) {
        driver_->frame();
    }
    // The effect lasts 1.8 s and 1.0 s is spent here. After the pause, 0.7 s more makes 1.7 s,
    // still in the effect, and another 0.15 s makes 1.85 s, just past its end. Had the 5 s of
    // pause counted, play would have begun at once.
    driver_->advance(1.0F);
    tapPause();
    EXPECT_EQ(game().savedState, kStateStartEffect);
    driver_->advance(5.0F);
    tapNode("game/bar_continue.png");
    EXPECT_EQ(state(), kStateStartEffect);
    driver_->advance(0.7F);
    EXPECT_EQ(state(), kStateStartEffect) << "0.8 s of the effect were left";
    driver_->advance(0.15F);
    EXPECT_EQ(state(), kStatePlaying);
}

// The computer's poll and its 15 s deadline stand still with the scene: a move that is still
// being thought about when the pause ends is placed, not skipped.
TEST_F(Play3PauseTest, TheComputersMoveIsPickedUpAfterALongPause) {
    start(0);
    untilPlaying();
    // The delay must be set before the tap, since the tap hands the turn to the computer. It keeps
    // the worker busy, so that the pause falls while the move is still being thought about.
    P3_OmokAiThread::setThinkDelayScale(50);
    tapCell(1, 1);
    tapPause();
    // Longer than the 15 s deadline: if that ran during the pause, the computer's turn would be
    // skipped and the turn would be back with the player.
    driver_->advance(20.0F);
    EXPECT_EQ(game().turn, game().opp->stone);
    EXPECT_EQ(stonesOnBoard(), 1);
    tapNode("game/bar_continue.png");
    // computerMoves() waits for the worker only when the scale is at most 1, so the scale comes
    // down first. It is static and outlives the scene, which is another reason not to leave it at
    // 50.
    P3_OmokAiThread::setThinkDelayScale(0);
    computerMoves();
    EXPECT_EQ(stonesOnBoard(), 2);
    EXPECT_EQ(game().turn, game().my->stone);
}

// Going to the background in the middle of a stone's placing animation and again during the
// closing animation: both wait for the player and then run what was left of them.
TEST_F(Play3PauseTest, AnimationsAndTheClosingDelayWaitForThePlayer) {
    start(1);
    untilPlaying();
    tapCell(0, 0);
    // Called straight after the tap, with no frame between, so the stone's animation has barely
    // begun when it is held.
    scene_->onPause();
    driver_->advance(3.0F);
    EXPECT_FALSE(scene_->getBoard()->getTouchEnable()) << "the placing animation is held";
    tapNode("game/bar_continue.png");
    driver_->advance(0.25F);
    EXPECT_TRUE(scene_->getBoard()->getTouchEnable());
    // Crosses and noughts alternate. With (0, 0) already placed, the crosses add (0, 1) and (0, 2)
    // and complete row 0 on the fifth stone, while the noughts hold only (1, 0) and (1, 1). The
    // 0.25 s after each tap lets the board accept touches again before the next one.
    for (const auto& [row, column] : {std::pair{1, 0}, {0, 1}, {1, 1}, {0, 2}}) {
        tapCell(row, column);
        driver_->advance(0.25F);
    }
    ASSERT_EQ(state(), kStateClosingVersus);
    scene_->onPause();
    EXPECT_EQ(game().savedState, kStateClosingVersus);
    // The 5 s held here exceed the 2 s that later suffice to finish the closing, so a delay that
    // kept running would already have reached the result.
    driver_->advance(5.0F);
    tapNode("game/bar_continue.png");
    EXPECT_EQ(state(), kStateClosingVersus);
    driver_->advance(2.0F);
    EXPECT_EQ(state(), kStateResultShown);
    EXPECT_TRUE(shows("game/bar_retry.png"));
}

TEST_F(Play3PauseTest, BackKeyClosesTheOverlayWithoutTheQuitQuestion) {
    start(0);
    untilPlaying();
    tapPause();
    // With the overlay up, the back key acts as its continue button. During play the same key
    // opens the quit question instead, hence the check that no popup appears.
    driver_->backKey();
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(state(), kStatePlaying);
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(Play3PauseTest, SoundOffAndOnAgainClicksOnce) {
    start(0);
    untilPlaying();
    tapPause();
    // Forgets what was played up to the pause, so the count at the end covers just the two taps on
    // the sound button.
    audio_->clear();
    tapNode("game/bar_sound_on.png");
    EXPECT_FALSE(app().getSoundOn());
    EXPECT_FALSE(app().getMusicOn());
    EXPECT_TRUE(shows("game/bar_sound_off.png"));
    EXPECT_FALSE(shows("game/bar_sound_on.png"));
    tapNode("game/bar_sound_off.png");
    EXPECT_TRUE(app().getSoundOn());
    EXPECT_TRUE(app().getMusicOn());
    EXPECT_TRUE(shows("game/bar_sound_on.png"));
    EXPECT_EQ(soundsPlayed("btn_click.wav"), 1);
}

TEST_F(Play3PauseTest, RetryStartsANewRunWithTheFirstMoveTime) {
    start(0);
    untilPlaying();
    // The scene and the game each hold a points value, so both are set to keep them in step. A
    // value other than 0 is needed for the reset after the retry to show.
    scene_->setPoints(40);
    game().points = 40;
    tapPause();
    tapNode("game/bar_retry.png");
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->getMessageLabel()->getString(), shownText("gameretry"));
    tapNode("common/button_yes.png");
    driver_->advance(0.1F);
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(scene_->getPoints(), 0);
    EXPECT_EQ(scene_->getRound(), 1);
    untilPlaying();
    EXPECT_EQ(game().my->limit, 5.0F);
    EXPECT_EQ(stonesOnBoard(), 0);
    // The question is gone for good: the next pause shows the overlay alone, and it works.
    tapPause();
    EXPECT_TRUE(overlayShown());
    EXPECT_EQ(popup(), nullptr);
    tapNode("game/bar_continue.png");
    EXPECT_EQ(state(), kStatePlaying);
}

TEST_F(Play3PauseTest, MenuFromTheOverlayAsksAndLeaves) {
    start(0);
    untilPlaying();
    tapPause();
    tapNode("game/bar_menu.png");
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->getMessageLabel()->getString(), shownText("gamegiveup"));
    // "No" removes only the question and leaves the overlay beneath it, so the menu button can be
    // tapped again without a new pause.
    tapNode("common/button_no.png");
    driver_->advance(0.1F);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_TRUE(overlayShown()) << "no keeps the game paused";
    tapNode("game/bar_menu.png");
    tapNode("common/button_yes.png");
    driver_->advance(1.2F);
    EXPECT_TRUE(onTheTitle()) << "the title takes the place of the menu";
    // Calls are not cleared in this test, so the count covers the whole stay in the game: the
    // refused question must not have shown the ad either.
    EXPECT_EQ(host_->callsOf(host::methods::kShowFullAd).size(), 1U);
}

TEST_F(Play3PauseTest, AnInvitationDuringPlayLeavesWithoutTheFullScreenAd) {
    start(0);
    untilPlaying();
    EXPECT_TRUE(app().inPlayScene);
    // The invitation is delivered straight to the scene. The player still leaves by the back key
    // and "yes", and that departure must then show no full-screen ad.
    scene_->onInvited();
    driver_->backKey();
    tapNode("common/button_yes.png");
    driver_->advance(1.2F);
    EXPECT_TRUE(host_->callsOf(host::methods::kShowFullAd).empty());
    EXPECT_TRUE(onTheTitle());
}

TEST_F(Play3PauseTest, GoingToTheBackgroundPausesExceptOnTheFinalResult) {
    start(0);
    untilPlaying();
    scene_->onPause();
    EXPECT_TRUE(overlayShown());
    scene_->onResume();
    EXPECT_TRUE(overlayShown()) << "the overlay waits for the player";
    // playNothing() starts by waiting for play, which cannot come while the overlay holds the
    // game, so the overlay has to be closed first.
    tapNode("game/bar_continue.png");
    EXPECT_EQ(playNothing(), Outcome::Lost);
    ASSERT_EQ(state(), kStateResultShown);
    scene_->onPause();
    EXPECT_FALSE(overlayShown());
}

TEST_F(Play3PauseTest, BackKeyAsksBeforeLeavingTheGame) {
    start(0);
    untilPlaying();
    // Starting the game may have made host calls of its own. Clearing them lets the counts below
    // belong to the question: one ad hidden and another shown as it opens, and the first kind
    // shown again after "no".
    host_->clearCalls();
    driver_->backKey();
    PopLayer* quit = popup();
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->getMessageLabel()->getString(), shownText("gamegiveup"));
    EXPECT_EQ(soundsPlayed("pop_warn.wav"), 1);
    EXPECT_EQ(host_->callsOf(host::methods::kHideAd).size(), 1U);
    EXPECT_EQ(host_->callsOf(host::methods::kShowMidAd).size(), 1U);
    tapNode("common/button_no.png");
    driver_->advance(0.1F);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(host_->callsOf(host::methods::kShowAd).size(), 1U);
    EXPECT_EQ(state(), kStatePlaying);

    driver_->backKey();
    tapNode("common/button_yes.png");
    driver_->advance(1.2F);
    EXPECT_TRUE(onTheTitle());
}

// The parameter is the game mode handed to start(): 0 plays against the computer, 1 is two players
// on one device.
class Play3QuitQuestionTest : public Play3PauseTest, public ::testing::WithParamInterface<int> {};

// The back key's question is modal: the game waits for the answer as under the pause overlay
// (its clocks, the computer and the phase timers) and goes on where it stood on "no".
TEST_P(Play3QuitQuestionTest, HoldsTheGameUntilItIsAnswered) {
    start(GetParam());
    untilPlaying();
    driver_->advance(1.0F);
    const float elapsed = game().my->elapsed;
    driver_->backKey();
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(state(), kStatePaused);
    EXPECT_TRUE(app().holdHostAnswers);
    driver_->advance(60.0F);
    EXPECT_EQ(game().my->elapsed, elapsed) << "the clock stands still";
    EXPECT_EQ(game().turn, game().my->stone);
    EXPECT_EQ(game().moveCount, 0);
    tapNode("common/button_no.png");
    EXPECT_EQ(state(), kStatePlaying);
    EXPECT_FALSE(app().holdHostAnswers);
    driver_->advance(0.5F);
    EXPECT_NEAR(game().my->elapsed, elapsed + 0.5F, 0.02F);
    EXPECT_EQ(popup(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(AgainstTheComputerAndTwoPlayers, Play3QuitQuestionTest,
                         ::testing::Values(0, 1));

TEST_F(Play3PauseTest, TheQuitQuestionHoldsTheComputersMoveAndTheStartEffect) {
    start(0);
    untilPlaying();
    P3_OmokAiThread::setThinkDelayScale(50);
    tapCell(1, 1);
    driver_->backKey();
    // As with the pause overlay, 20 s outlasts the computer's 15 s deadline, so a deadline still
    // running would have given the turn back.
    driver_->advance(20.0F);
    EXPECT_EQ(game().turn, game().opp->stone) << "neither played nor skipped by its deadline";
    EXPECT_EQ(game().moveCount, 1);
    driver_->backKey();
    EXPECT_EQ(state(), kStatePlaying) << "the back key answers no";
    P3_OmokAiThread::setThinkDelayScale(0);
    computerMoves();
    EXPECT_EQ(game().moveCount, 2);
    EXPECT_EQ(game().turn, game().my->stone);

    // Restarts without going through the overlay, to reach a fresh start effect in the same scene.
    scene_->retryGame();
    stepUntil([&] { return state() == kStateStartEffect; });
    driver_->backKey();
    driver_->advance(5.0F);
    EXPECT_EQ(game().savedState, kStateStartEffect);
    tapNode("common/button_no.png");
    EXPECT_EQ(state(), kStateStartEffect) << "the effect's 1.8 s wait for the answer";
    // The question opened as soon as the effect was seen, so close to 1.8 s remain and the 2 s
    // limit is just enough.
    stepUntil([&] { return state() == kStatePlaying; }, 2.0F);
    EXPECT_EQ(state(), kStatePlaying);
}

class Play3LeaveTest : public Play3PauseTest, public ::testing::WithParamInterface<int> {};

// Out through the title and in again by the same choice.
TEST_P(Play3LeaveTest, TheGameOpenedAgainFromTheTitleStartsWithTheLocalPlayer) {
    start(GetParam());
    untilPlaying();
    app().playSettings.firstMove = false;  // as another board's choice may leave it
    driver_->backKey();
    tapNode("common/button_yes.png");
    driver_->advance(1.2F);
    ASSERT_TRUE(onTheTitle());
    // The title is not the play scene, so it is tapped at fixed screen points. Mode 0 takes one
    // tap; mode 1 takes two, the second at x = 240 - 200 + 110 = 150 and y = 200 - 125 + 120 =
    // 195.
    if (GetParam() == 0) {
        driver_->tap(160, 556);
    } else {
        driver_->tap(368, 195);
        driver_->tap(240 - 200 + 110, 200 - 125 + 120);
    }
    driver_->advance(0.6F);
    // onTheTitle() left scene_ null, and the game just opened is a new scene, so the pointer must
    // be fetched before game state is read through it.
    scene_ = currentScene();
    ASSERT_NE(scene_, nullptr);
    EXPECT_EQ(Play3Scene::m_gamemode, GetParam());
    // It was set to false before leaving, so true here shows that the way in through the title
    // sets it again and does not inherit the old value.
    EXPECT_TRUE(app().playSettings.firstMove);
    EXPECT_EQ(game().my->stone, kStoneFirst);
    untilPlaying();
    EXPECT_EQ(game().turn, game().my->stone);
    untilBoardOpen();
    tapCell(1, 1);
    EXPECT_EQ(scene_->getEngine()->O_get_point(1, 1), kStoneFirst);
}

INSTANTIATE_TEST_SUITE_P(AgainstTheComputerAndTwoPlayers, Play3LeaveTest, ::testing::Values(0, 1));

TEST_F(Play3PauseTest, BackKeyWaitsForTheEntryTransition) {
    start(0);
    Play3Scene::m_gamemode = 0;
    driver_->director().replaceScene(engine2d::TransitionFade::create(0.5F, Play3Scene::scene()));
    // One frame lets the director take up the replacement. The new scene can then be found, but it
    // stays inactive while the 0.5 s fade runs; the 0.6 s below outlasts it, and only then is the
    // back key sent.
    driver_->frame();
    scene_ = currentScene();
    ASSERT_NE(scene_, nullptr);
    EXPECT_FALSE(scene_->isActive());
    driver_->advance(0.6F);
    EXPECT_TRUE(scene_->isActive());
    driver_->backKey();
    EXPECT_NE(popup(), nullptr);
}

}  // namespace
}  // namespace gridora::e2e
