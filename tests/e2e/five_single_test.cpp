// Five in a row against the computer, through taps: wins with their points and reports, a loss,
// a full board, the computer's deadline and the levels that enter from outside.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "gridora/app/save_data.h"
#include "gridora/engines/omok_ai.h"
#include "tests/e2e/five_fixture.h"

namespace gridora::e2e {
namespace {

// Plays games on the 15 by 15 board and compares the game's state with the nodes on screen, the
// save data and the commands sent to the host. A test seeds the save if it needs to, starts a game
// with a level and mark, and steers the computer through the think delay scale: kStalled keeps it
// from moving, so its turns can be skipped, while other values let it play. That scale is shared
// static state and has to be set before the stone that hands the computer its turn. The derived
// fixtures add parameters or move the thinking pause onto the scene's clock.
class FiveSingleTest : public FiveFixture {
protected:
    // To the game's end, the player letting each of its clocks run out.
    void playOutWithoutMoving() {
        // kMaxSteps bounds the loop, so a game that never ends fails the caller's state check
        // instead of hanging the run.
        for (int step = 0; step < kMaxSteps && state() == kStatePlaying; ++step) {
            if (myTurn()) {
                timeOut();
            } else {
                computerMoves();
            }
        }
    }

    // Collects the value of each unlock command sent so far, in sending order and with repeats
    // kept.
    std::vector<std::string> unlocked() const {
        std::vector<std::string> keys;
        for (const Json::Value& command : commands("unlockachivement")) {
            keys.push_back(command["value"].asString());
        }
        return keys;
    }
};

// One win and its expected result. The gain depends on level and mark: level 4 gives 1000 moving
// first and 2000 moving second. clearedAfter is the larger of clearedBefore and level.
struct WinCase {
    int32_t level;
    bool firstMove;
    int32_t clearedBefore;
    int32_t gain;
    int32_t clearedAfter;
};

// FiveSingleTest already brings the gtest base class, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second one.
class FiveWinTest : public FiveSingleTest, public ::testing::WithParamInterface<WinCase> {};

TEST_P(FiveWinTest, AWinScoresByLevelAndMarkRaisesTheClearedLevelAndSaves) {
    const WinCase& c = GetParam();
    // Has to be in the save before the game is won, since the win compares its level with this
    // one.
    app().getSaveData().setSingleClearLv(c.clearedBefore);
    start({.level = c.level, .firstMove = c.firstMove});
    // Levels count from 0 in the code and from 1 on screen, so level 4 reads "Lv.5".
    EXPECT_EQ(labelText("name_opp"), "Lv." + std::to_string(c.level + 1));
    winAgainstAStalledComputer();

    ASSERT_EQ(state(), kStateClosingSingle);
    driver_->frame();
    EXPECT_EQ(soundsPlayed("stone_five.wav"), 1);
    // One spark is expected per stone of the winning line, in row 7 at columns 3 to 7. They are
    // children of the board, so their positions compare directly with cellCentre.
    const std::vector<engine2d::Node*> sparks = driver_->findAll(
        [](const engine2d::Node& node) { return node.getName() == "raw/stone_finish.plist"; });
    ASSERT_EQ(sparks.size(), 5U);
    for (std::size_t i = 0; i < sparks.size(); ++i) {
        EXPECT_EQ(sparks[i]->getParent(), scene_->getBoard());
        EXPECT_EQ(sparks[i]->getPosition(), PlayScene::cellCentre(7, 3 + static_cast<int>(i)));
    }
    driver_->advance(2.9F);
    EXPECT_EQ(state(), kStateClosingSingle) << "the line is shown for 3.0 s";
    toResult();

    EXPECT_EQ(tile("sign"), 0);
    EXPECT_EQ(named("sign")->getPosition(), engine2d::Vec2(240, 510));
    EXPECT_FALSE(shows("banner"));
    EXPECT_TRUE(shows("game/share.png"));
    EXPECT_TRUE(shows("game/result_panel.png"));
    EXPECT_EQ(labelText("fonts/num_1.fnt"), "+" + std::to_string(c.gain));
    EXPECT_EQ(soundsPlayed("win.wav"), 1);
    driver_->advance(1.4F);
    EXPECT_FALSE(shows("fonts/num_1.fnt")) << "the gain goes once it has counted";
    EXPECT_EQ(labelText("total_points"), ztutils::clarify_number(c.gain));

    // Loads the save into a fresh object, so the checks show what was stored and not just what the
    // app holds in memory.
    SaveData saved;
    ASSERT_TRUE(loadSaveData(saved));
    EXPECT_EQ(saved.getSingleWinPoint(), c.gain);
    EXPECT_EQ(saved.getSingleWinCnt(), 1);
    EXPECT_EQ(saved.getSingleClearLv(), c.clearedAfter);
    const std::vector<Json::Value> board = commands("changeleaderboard1");
    ASSERT_EQ(board.size(), 1U);
    EXPECT_EQ(board[0]["value"].asInt(), c.gain);
    EXPECT_EQ(commands("changejavadata").size(), 1U) << "the cloud copy follows the save";
    const std::vector<std::string> keys = unlocked();
    EXPECT_NE(std::find(keys.begin(), keys.end(), "achievement_single_win_1"), keys.end());
    // Comparing two booleans checks both directions: the key must be there after a win at level 8
    // and absent after a win at any other level.
    EXPECT_EQ(std::find(keys.begin(), keys.end(), "achievement_single_win_9") != keys.end(),
              c.level == 8);
    EXPECT_EQ(app().getReviewPlayCnt(), 1);
}

// A cleared level of -1 lies below level 0, so even a win at level 0 raises it. The third case
// wins below the cleared level and must leave it at 6; the fourth wins at exactly that level.
INSTANTIATE_TEST_SUITE_P(LevelsAndMarks, FiveWinTest,
                         ::testing::Values(WinCase{4, true, -1, 1000, 4},
                                           WinCase{4, false, 2, 2000, 4},
                                           WinCase{4, true, 6, 1000, 6},
                                           WinCase{8, false, 8, 20000, 8},
                                           WinCase{0, true, -1, 100, 0}));

TEST_F(FiveSingleTest, ALossWhenThePlayerNeverMoves) {
    start({.level = 3});
    untilPlaying();
    playOutWithoutMoving();
    ASSERT_EQ(state(), kStateClosingSingle);
    EXPECT_FALSE(game().won);
    EXPECT_FALSE(game().draw);
    // The player has the first stone here, so zero such stones shows that a clock running out
    // places nothing.
    EXPECT_EQ(stonesOnBoard(kStoneFirst), 0);
    toResult();
    EXPECT_EQ(tile("sign"), 1);
    EXPECT_FALSE(shows("game/result_panel.png"));
    EXPECT_FALSE(shows("game/share.png"));
    EXPECT_TRUE(shows("game/bar_retry.png"));
    EXPECT_TRUE(commands("changeleaderboard1").empty());
    EXPECT_EQ(app().getSaveData().getSingleWinPoint(), 0);
    EXPECT_EQ(app().getReviewPlayCnt(), 1);

    // Retry: the same level and marks, an empty board.
    tapNode("game/bar_retry.png");
    untilPlaying();
    EXPECT_EQ(game().level, 3);
    EXPECT_EQ(game().my->stone, kStoneFirst);
    EXPECT_EQ(stonesOnBoard(kStoneSecond), 0);
    EXPECT_EQ(stonesShown("game/o.png"), 0U);
}

// Crosses on every cell with (row + 2 column) mod 5 not 0 hold no five in any direction, and
// noughts on the others none either; the computer fills those last, and the 225th stone ends
// the game as a draw.
TEST_F(FiveSingleTest, AFullBoardWithoutALineIsADraw) {
    start({.level = 5});
    OmokAiThread::setThinkDelayScale(kStalled);
    untilPlaying();
    std::vector<BoardCell> crosses;
    for (int row = 0; row < 15; ++row) {
        for (int column = 0; column < 15; ++column) {
            // Along a row the sum changes by 2 per cell, along a column by 1, along the diagonals
            // by 3 or 1. None is a multiple of 5, so any five cells in line hold each remainder
            // once: row 7, columns 3 to 7, gives 3, 0, 2, 4, 1. Each such line thus has exactly
            // one nought.
            if ((row + 2 * column) % 5 != 0) {
                crosses.push_back({row, column});
            }
        }
    }
    for (std::size_t i = 0; i < crosses.size(); ++i) {
        // Set before the last cross is placed, because that stone starts the computer's turn. By
        // then only the 45 cells with remainder 0 are empty, so the computer can't spoil the
        // pattern.
        if (i + 1 == crosses.size()) {
            OmokAiThread::setThinkDelayScale(0);  // the computer takes the rest
        }
        place(crosses[i].row, crosses[i].column);
        ASSERT_EQ(state(), kStatePlaying);
        if (i + 1 < crosses.size()) {
            computerSkipped();
        }
    }
    playOutWithoutMoving();
    ASSERT_EQ(state(), kStateClosingSingle);
    // Skipped turns don't count as moves: 180 crosses and 45 noughts make 225.
    EXPECT_EQ(game().moveCount, 225);
    EXPECT_EQ(stonesOnBoard(kStoneSecond), 45);
    EXPECT_TRUE(game().draw);
    // No line ended the game, so the full board did.
    EXPECT_FALSE(O_is_end());
    driver_->advance(0.15F);
    EXPECT_EQ(state(), kStateResultShown) << "a draw has no line to show";
    driver_->advance(0.2F);
    EXPECT_EQ(tile("sign"), 2);
    EXPECT_EQ(soundsPlayed("stone_five.wav"), 0);
    EXPECT_EQ(app().getReviewPlayCnt(), 1);
    EXPECT_EQ(stonesShown("game/x.png"), 180U);
    EXPECT_EQ(stonesShown("game/o.png"), 45U);
}

class FiveOnTheScenesClockTest : public FiveSingleTest {
protected:
    void SetUp() override {
        FiveSingleTest::SetUp();
        ComputerWorker::setPauseOnSceneClock(true);
    }
    void TearDown() override {
        // The setting is static and outlives the fixture, so it is switched back for the tests
        // that follow.
        ComputerWorker::setPauseOnSceneClock(false);
        FiveSingleTest::TearDown();
    }
};

// On the scene's clock (the screenshot runs) the computer's thinking pause is counted in the
// game's time: its stone comes once 0.5 to 1 s of it have passed, however fast the frames run.
TEST_F(FiveOnTheScenesClockTest, TheThinkingPauseRunsInTheGamesTime) {
    start({.level = 0});
    untilPlaying();
    OmokAiThread::setThinkDelayScale(1);
    place(7, 7);
    const std::optional<float> pause = scene_->getAiThread().scenePause();
    ASSERT_TRUE(pause.has_value());
    EXPECT_GE(*pause, 0.5F);
    EXPECT_LT(*pause, 1.0F);
    // Checks 0.15 s on either side of the pause: with a pause of 0.7 s the computer is still
    // thinking after 0.55 s and has moved by 0.85 s.
    driver_->advance(*pause - 0.15F);
    EXPECT_EQ(game().turn, game().opp->stone) << "still thinking";
    driver_->advance(0.3F);
    EXPECT_EQ(game().turn, game().my->stone);
    EXPECT_EQ(stonesOnBoard(kStoneSecond), 1);
}

TEST_F(FiveSingleTest, TheDeadlineSkipsAComputerMoveThatNeverBegan) {
    start({.level = 6});
    OmokAiThread::setThinkDelayScale(kStalled);
    untilPlaying();
    place(7, 7);
    ASSERT_EQ(game().turn, game().opp->stone);
    // Together with the 0.2 s further down this makes 40.1 s, so the two checks of the turn lie on
    // either side of the deadline.
    driver_->advance(39.9F);
    EXPECT_EQ(game().turn, game().opp->stone) << "40 s, not the 15 s of the small board";
    tapCell(3, 3);
    tapOk();
    EXPECT_EQ(O_get_point(3, 3), 0) << "the board is the computer's while it thinks";
    driver_->advance(0.2F);
    EXPECT_EQ(game().turn, game().my->stone);
    EXPECT_EQ(stonesOnBoard(kStoneSecond), 0);
    EXPECT_EQ(game().moveCount, 1);
    EXPECT_EQ(game().my->limit, kOmokMoveTime);
    EXPECT_EQ(game().my->elapsed, 0.0F) << "the player's clock starts afresh";
}

TEST_F(FiveSingleTest, TheComputerPlaysAtTheGamesLevel) {
    start({.level = 7, .firstMove = false});
    EXPECT_EQ(scene_->getComputerPlayer().args().tier, O_level_args(7).tier);
    EXPECT_EQ(scene_->getComputerPlayer().args().style, O_level_args(7).style);
    untilPlaying();
    ASSERT_EQ(game().turn, game().opp->stone) << "the computer opens";
    computerMoves();
    EXPECT_EQ(O_get_point(7, 7), kStoneFirst) << "its first stone takes the centre";
    // The board holds the stone before its node is visible, so the rules and the screen are
    // checked separately.
    EXPECT_EQ(stonesShown("game/x.png"), 0U) << "shown once its placing animation is over";
    EXPECT_FALSE(shows("last_move"));
    driver_->advance(0.25F);
    EXPECT_EQ(stonesShown("game/x.png"), 1U);
    EXPECT_TRUE(shows("last_move"));
    EXPECT_EQ(tile("last_move"), 0);
    EXPECT_EQ(named("last_move")->getPosition(), PlayScene::cellCentre(7, 7));
}

// A level read from a damaged save or cloud copy plays, scores and shows as level 1, and the
// totals stop at the 32-bit maximum instead of wrapping.
class FiveOutsideLevelTest : public FiveSingleTest,
                             public ::testing::WithParamInterface<int32_t> {};

TEST_P(FiveOutsideLevelTest, PlaysAsLevelOneAndTotalsSaturate) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // Only 100 points fit below the maximum while the win is worth 200, so a plain addition would
    // overflow. The win count is already full.
    app().getSaveData().setSingleWinPoint(kMax - 100);
    app().getSaveData().setSingleWinCnt(kMax);
    start({.level = GetParam()});
    EXPECT_EQ(game().level, 1);
    EXPECT_EQ(labelText("name_opp"), "Lv.2");
    EXPECT_EQ(scene_->getComputerPlayer().args().style, O_level_args(1).style);
    winAgainstAStalledComputer();
    toResult();
    // The label shows the full gain even though the total can take only half of it.
    EXPECT_EQ(labelText("fonts/num_1.fnt"), "+200");
    EXPECT_EQ(app().getSaveData().getSingleWinPoint(), kMax);
    EXPECT_EQ(app().getSaveData().getSingleWinCnt(), kMax);
    EXPECT_EQ(app().getSaveData().getSingleClearLv(), 1);
}

// Levels 0 to 8 are playable: -1 and 9 lie just outside that range, 100000 far beyond it.
INSTANTIATE_TEST_SUITE_P(DamagedLevels, FiveOutsideLevelTest, ::testing::Values(-1, 9, 100000));

}  // namespace
}  // namespace gridora::e2e
