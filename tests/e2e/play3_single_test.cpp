// Whole single-player runs of noughts and crosses against the computer, through taps.

#include <string>

#include "gridora/app/save_data.h"
#include "gridora/ui/pop_layer.h"
#include "gridora/ui/tiled_sprite.h"
#include "gridora/util/json_text.h"
#include "tests/e2e/play3_fixture.h"

namespace gridora::e2e {
namespace {

// Plays the single-player scene through taps and virtual time, then checks what the player sees,
// what is saved and what is sent to the host. Each test opens the scene with start(0) and drives
// it through driver_, reading scene_ and game() between steps. Whole games are left to the
// fixture's play helpers, while the clock, card and touch tests first call untilPlaying() and go
// on by frames or taps. The computer's pace is one static scale: 0 lets it answer at once, and 1e9
// holds it thinking so that a test can look at its turn. A run goes on over wins and draws, and
// the first loss brings up the result screen that the retry tap needs.
class Play3SingleTest : public Play3Fixture {
protected:
    // An ASSERT that fails in here leaves only this helper, not the calling test. The state is
    // checked before the tap because the retry button belongs to the result screen.
    void loseRunAndRetry() {
        EXPECT_EQ(playNothing(), Outcome::Lost);
        ASSERT_EQ(state(), kStateResultShown);
        tapNode("game/bar_retry.png");
    }
};

// The table holds two kinds of value: moveTime and timeNotice describe the game about to be
// played, the others what holds once it is over. Game 2, for instance, opens with the 5 points of
// game 1 and so with 3.0 s and a notice, and ends at 10 points.
TEST_F(Play3SingleTest, RunOfWinsAndDrawsEndsAtTheFirstLossWithANewBest) {
    start(0);
    EXPECT_EQ(labelText("name_opp"), "Computer");
    EXPECT_EQ(labelText("fonts/num_1.fnt"), "+0");
    struct Game {
        Outcome outcome;
        int32_t pointsAfter;
        float moveTime;
        bool timeNotice;
        int32_t myStoneAfter;
    };
    // 5 points change the move time from 5.0 to 3.0 s and 10 points to 2.0 s; the draw's
    // point keeps it at 2.0 s.
    const Game games[] = {
        {Outcome::Won, 5, 5.0F, false, kStoneFirst},
        {Outcome::Won, 10, 3.0F, true, kStoneFirst},
        {Outcome::Drawn, 11, 2.0F, true, kStoneSecond},
    };
    int32_t round = 1;
    // The result is dropped here because the loop's first ASSERT catches a start effect that did
    // not come within stepUntil's 20 virtual seconds.
    stepUntil([&] { return state() == kStateStartEffect; });
    for (const Game& expected : games) {
        SCOPED_TRACE(expected.pointsAfter);
        ASSERT_EQ(state(), kStateStartEffect) << "each game opens with the start effect";
        // The notice is tested by whether the node exists, not by its visibility. It belongs to a
        // game whose move time differs from the last one's, so game 1 has none.
        EXPECT_EQ(named("game/ani_time.png") != nullptr, expected.timeNotice);
        EXPECT_EQ(scene_->getRound(), round);
        EXPECT_EQ(labelText("fonts/num_5.fnt"), std::to_string(round));
        EXPECT_EQ(game().my->limit, expected.moveTime);
        const Outcome outcome =
            expected.outcome == Outcome::Won ? playAgainstAStalledComputer() : playBest();
        ASSERT_EQ(outcome, expected.outcome);
        // Counted up before the checks below because the scene has by then moved on: the stone
        // they read is already the one for the next game.
        ++round;
        EXPECT_EQ(scene_->getPoints(), expected.pointsAfter);
        EXPECT_EQ(game().points, expected.pointsAfter);
        // After a win the player opens with a cross, after a draw the computer does.
        EXPECT_EQ(game().my->stone, expected.myStoneAfter);
        EXPECT_FALSE(shows("game/bar_retry.png")) << "the run goes on without a result screen";
    }
    EXPECT_EQ(named("game/ani_time.png"), nullptr) << "2.0 s again after the draw";
    driver_->advance(1.0F);
    const int32_t points = 11;
    EXPECT_EQ(labelText("fonts/num_1.fnt"), "+11");

    // The fourth game is lost without a move, so the run's total stays at the 11 points reached
    // with the draw.
    EXPECT_EQ(playNothing(), Outcome::Lost);
    EXPECT_EQ(state(), kStateResultShown);
    EXPECT_TRUE(shows("sign"));
    EXPECT_EQ(tile("sign"), 3);
    EXPECT_TRUE(shows("final_points"));
    EXPECT_EQ(labelText("final_points"), ztutils::clarify_number(points));
    EXPECT_TRUE(shows("game/bar_retry.png"));
    EXPECT_TRUE(shows("game/share.png"));
    EXPECT_NE(named("game/new.png"), nullptr);
    EXPECT_TRUE(named("game/new.png")->isVisible());
    EXPECT_EQ(labelText("best"), ztutils::clarify_number(points));

    // The points changed three times (5, 10, 11), yet a single score goes out, with the final
    // total. Asserting the size first also keeps sent[0] valid.
    const std::vector<Json::Value> sent = commands("changeleaderboard3");
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0]["value"].asInt(), points);
    // Read back into a fresh object, so the check covers what was stored and not just the copy the
    // app holds in memory.
    SaveData saved;
    ASSERT_TRUE(loadSaveData(saved));
    EXPECT_EQ(saved.getSingle33WinPoint(), points);
    const std::vector<Json::Value> cloud = commands("changejavadata");
    ASSERT_EQ(cloud.size(), 1U) << "the new best reaches the host's cloud copy";
    // The command carries the record as JSON text inside a string member, so it has to be parsed a
    // second time.
    Json::Value record;
    ASSERT_TRUE(json::parse(cloud[0]["value"].asString(), record));
    EXPECT_EQ(record["s_3score"].asInt(), points);
    // The count goes up by run, not by game: four games were played and it stands at 1.
    EXPECT_EQ(app().getReviewPlayCnt(), 1);

    // Retry starts a new run: no points, round 1, the first game's time and no notice.
    tapNode("game/bar_retry.png");
    driver_->advance(0.2F);
    EXPECT_EQ(scene_->getPoints(), 0);
    EXPECT_EQ(scene_->getRound(), 1);
    EXPECT_EQ(game().my->limit, 5.0F);
    EXPECT_EQ(named("game/ani_time.png"), nullptr);
    EXPECT_FALSE(shows("sign"));
}

TEST_F(Play3SingleTest, RunBelowTheSavedBestSendsNoScore) {
    // Set before the scene starts, so that the best label already shows it. The lost run ends with
    // 0 points, far below 1000, and neither the leaderboard nor the cloud copy gets a command.
    app().getSaveData().setSingle33WinPoint(1000);
    start(0);
    EXPECT_EQ(labelText("best"), "1,000");
    EXPECT_EQ(playNothing(), Outcome::Lost);
    EXPECT_EQ(state(), kStateResultShown);
    EXPECT_TRUE(commands("changeleaderboard3").empty());
    EXPECT_TRUE(commands("changejavadata").empty());
    EXPECT_FALSE(named("game/new.png")->isVisible());
    EXPECT_EQ(labelText("final_points"), "0");
}

TEST_F(Play3SingleTest, ReviewRequestAfterMoreThanSixPlaysAndNeverAgain) {
    // Starting from 5, the first loss makes 6 and shows nothing, and the second makes 7, the first
    // count above six, and brings the request.
    app().setReviewPlayCnt(5);
    start(0);
    loseRunAndRetry();
    EXPECT_EQ(app().getReviewPlayCnt(), 6);
    EXPECT_EQ(popup(), nullptr) << "six plays are not enough";

    EXPECT_EQ(playNothing(), Outcome::Lost);
    EXPECT_EQ(app().getReviewPlayCnt(), 7);
    PopLayer* review = popup();
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(review->getMessageLabel()->getString(),
              ztutils::withLineBreaks(app().getstringDataStr("reviewquestion")));
    // The flag is already set while the popup is open, before either answer, so showing the
    // request is enough to use it up.
    EXPECT_TRUE(app().getReviewClicked());
    // Drops the calls recorded so far, so that the one store call counted below can only come from
    // the tap on the button.
    host_->clearCalls();
    tapNode("common/button_done.png");
    driver_->advance(0.1F);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(host_->callsOf(host::methods::kGoMarketApp).size(), 1U);

    tapNode("game/bar_retry.png");
    EXPECT_EQ(playNothing(), Outcome::Lost);
    EXPECT_EQ(popup(), nullptr) << "the request comes once per installation";
    EXPECT_EQ(app().getReviewPlayCnt(), 7) << "plays are no longer counted";
}

TEST_F(Play3SingleTest, ClockDigitsAndTheTimeWarning) {
    start(0);
    untilPlaying();
    const PlayerGameInfo& me = *game().my;
    // With a limit of 5.0 s the warning starts below 1.5 s left. The extra 0.02 s ends this loop
    // at about 1.52 s, just short of it, so the checks after the loop still see no warning.
    while (me.limit - me.elapsed > 0.3F * me.limit + 0.02F) {
        driver_->frame();
        // The digits are cut off, not rounded: 3.456 s left gives 3456 ms, shown as "3" and ".45".
        // The zero padding matters for values such as 3.05 s, which must read ".05".
        const int millis = static_cast<int>((me.limit - me.elapsed) * 1000.0F);
        ASSERT_EQ(labelText("seconds_my"), std::to_string(millis / 1000));
        char hundredths[8];
        std::snprintf(hundredths, sizeof hundredths, ".%02d", (millis % 1000) / 10);
        ASSERT_EQ(labelText("hundredths_my"), hundredths);
    }
    EXPECT_FALSE(shows("game/warning.png"));
    EXPECT_EQ(soundsPlayed("time_warn.wav"), 0);
    // Runs on to the first frame with less than 1.5 s left, where the warning and its first sound
    // are due together.
    while (me.limit - me.elapsed >= 0.3F * me.limit) {
        driver_->frame();
    }
    EXPECT_TRUE(named("game/warning.png")->isVisible());
    EXPECT_TRUE(shows("clock_my"));
    EXPECT_FALSE(shows("clock_opp"));
    EXPECT_EQ(soundsPlayed("time_warn.wav"), 1) << "at once";
    driver_->advance(1.0F);
    EXPECT_EQ(soundsPlayed("time_warn.wav"), 2) << "and every second";
    // The time runs out: the turn passes with the notice, and the warning goes. The computer
    // keeps thinking meanwhile.
    P3_OmokAiThread::setThinkDelayScale(1e9);
    // About 0.5 s is left after the second sound, so 0.6 s carries the clock past its end. No
    // stone was placed in this turn, hence the empty board.
    driver_->advance(0.6F);
    EXPECT_EQ(game().turn, game().opp->stone);
    EXPECT_NE(named("game/timeover.png"), nullptr);
    EXPECT_FALSE(named("game/warning.png")->isVisible());
    EXPECT_EQ(stonesOnBoard(), 0);
}

// The mover's card is lit while a game is played, the computer's while it thinks; the scene
// has time digits, so no turn tab.
TEST_F(Play3SingleTest, TheMoversCardIsLitWhileAGameIsPlayed) {
    start(0);
    stepUntil([&] { return state() == kStateStartEffect; });
    EXPECT_FALSE(shows("turn_marker"));
    untilPlaying();
    driver_->frame();
    EXPECT_TRUE(shows("turn_marker"));
    // The marker's x tells whose card is lit: 0 for the player's and 240 for the computer's.
    EXPECT_EQ(named("turn_marker")->getPositionX(), 0.0F);
    EXPECT_EQ(named("game/turn_tab.png"), nullptr);
    P3_OmokAiThread::setThinkDelayScale(1e9);
    tapCell(1, 1);
    driver_->advance(0.1F);
    EXPECT_EQ(named("turn_marker")->getPositionX(), 240.0F);
    P3_OmokAiThread::setThinkDelayScale(0);
}

TEST_F(Play3SingleTest, ComputerMoveNotBegunWithinFifteenSecondsPassesTheTurn) {
    start(0);
    untilPlaying();
    P3_OmokAiThread::setThinkDelayScale(1e9);
    tapCell(1, 1);
    EXPECT_EQ(game().turn, game().opp->stone);
    // 14.9 s is far beyond the player's own 5.0 s limit and still changes nothing. The next 0.2 s
    // makes 15.1 s and crosses the fifteen-second bound, which hands the turn back with only the
    // player's stone on the board.
    driver_->advance(14.9F);
    EXPECT_EQ(game().turn, game().opp->stone);
    EXPECT_EQ(state(), kStatePlaying) << "the computer's own clock has no effect";
    driver_->advance(0.2F);
    EXPECT_EQ(game().turn, game().my->stone);
    EXPECT_EQ(stonesOnBoard(), 1);
    P3_OmokAiThread::setThinkDelayScale(0);
    driver_->advance(0.1F);
    tapCell(0, 0);
    computerMoves();
    EXPECT_EQ(stonesOnBoard(), 3) << "the next computer move comes as usual";
}

TEST_F(Play3SingleTest, TouchesOffTheGridOrOnStonesPlaceNothing) {
    start(0);
    untilPlaying();
    // Down on a free cell, dragged off the board and lifted there.
    const engine2d::Vec2 cell = cellPoint(0, 0);
    driver_->press(cell.x, cell.y);
    EXPECT_TRUE(named("game/three_cursor.png")->isVisible());
    driver_->move(cell.x, 20);
    EXPECT_FALSE(named("game/three_cursor.png")->isVisible());
    driver_->release(cell.x, 20);
    EXPECT_EQ(stonesOnBoard(), 0);
    tapCell(1, 1);
    computerMoves();
    // Down on a free cell, moved onto the stone and lifted there.
    int freeRow = 0;
    int freeColumn = 0;
    // The computer's reply is not fixed, so a free cell is searched row by row: (0,0), (0,1),
    // (0,2), then (1,0). With two stones down, the third cell tried is free at the latest, so the
    // search cannot leave the board.
    while (scene_->getEngine()->O_get_point(freeRow, freeColumn) != 0) {
        freeColumn = (freeColumn + 1) % 3;
        freeRow += freeColumn == 0 ? 1 : 0;
    }
    const engine2d::Vec2 free = cellPoint(freeRow, freeColumn);
    const engine2d::Vec2 taken = cellPoint(1, 1);
    driver_->press(free.x, free.y);
    driver_->move(taken.x, taken.y);
    EXPECT_FALSE(named("game/three_cursor.png")->isVisible());
    driver_->release(taken.x, taken.y);
    // The two stones are the player's and the computer's reply. The turn is checked as well,
    // because a refused touch must not use up the player's move.
    EXPECT_EQ(stonesOnBoard(), 2);
    EXPECT_EQ(game().turn, game().my->stone);
}

// The scene builds and plays with no pictures, fonts or sounds at all.
class Play3WithoutAssetsTest : public Play3SingleTest {
protected:
    // The fixture's SetUp builds the world from this virtual call, so clearing the root here takes
    // effect before anything is loaded. The tests of the parent class are not run again for this
    // one.
    testing::TestWorld::Options worldOptions() override {
        testing::TestWorld::Options options = Play3SingleTest::worldOptions();
        options.assetsRoot.clear();  // the world's own empty resource folder
        return options;
    }
};

TEST_F(Play3WithoutAssetsTest, RunsToTheResult) {
    start(0);
    EXPECT_EQ(playNothing(), Outcome::Lost);
    EXPECT_EQ(state(), kStateResultShown);
}

}  // namespace
}  // namespace gridora::e2e
