#include "gridora/app/achievements.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gridora/app/player_data_info.h"
#include "gridora/app/save_data.h"
#include "gridora/host/host_calls.h"
#include "gridora/testing/recording_host.h"
#include "gridora/util/json_text.h"

namespace gridora {
namespace {

class AchievementTest : public ::testing::Test {
protected:
    void SetUp() override { host::installBackend(recorder); }
    void TearDown() override { host::installBackend(nullptr); }

    // Each command sent, as "command value [subvalue]".
    std::vector<std::string> sent() const {
        std::vector<std::string> lines;
        for (const Json::Value& command : recorder->gameServiceCommands()) {
            EXPECT_TRUE(command.isObject()) << "every command is a JSON object";
            std::string line =
                json::stringMember(command, "command") + " " + json::stringMember(command, "value");
            if (command.isMember("subvalue")) {
                line += " " + json::stringMember(command, "subvalue");
            }
            lines.push_back(line);
        }
        return lines;
    }

    std::shared_ptr<host::RecordingHost> recorder = std::make_shared<host::RecordingHost>();
    SaveData save;
    PlayerDataInfo me;
    std::vector<int> registered;
    AchievementReporter reporter{save, me, [this](int index) { registered.push_back(index); }};
};

TEST_F(AchievementTest, FirstOnlineWin) {
    me.win = 1;
    save.setWin(1);
    reporter.sendLeaderBoardScore(AchievementReporter::kOnlineRecord);
    reporter.sendMultiWinProgressAchievement(1);
    EXPECT_EQ(sent(), (std::vector<std::string>{
                          "changeleaderboard2 3",
                          "unlockachivement achievement_multi_win_1 1",
                          "unlockachivement achievement_multi_win_10000_progress 1",
                          "unlockachivement achievement_single_win_100_progress 0",
                          "unlockachivement achievement_multi_win_10000_progress 1",
                      }));
    EXPECT_EQ(registered, std::vector<int>{8});
}

TEST_F(AchievementTest, OnlineDrawWithoutWinsUnlocksNothingOnline) {
    me.draw = 1;
    reporter.sendLeaderBoardScore(AchievementReporter::kOnlineRecord);
    EXPECT_EQ(sent(), (std::vector<std::string>{
                          "changeleaderboard2 1",
                          "unlockachivement achievement_single_win_100_progress 0",
                      }));
    EXPECT_TRUE(registered.empty());
}

TEST_F(AchievementTest, SinglePlayerWinAtLevelFive) {
    save.setSingleWinPoint(2999);
    save.setSingleWinCnt(4);
    reporter.sendLeaderBoardScore(AchievementReporter::kSinglePoints);
    reporter.sendSingleAchievement_winAiLevel(4);
    EXPECT_EQ(sent(), (std::vector<std::string>{
                          "changeleaderboard1 2999",
                          "unlockachivement achievement_single_win_100_progress 4",
                          "unlockachivement achievement_single_win_1 5",
                          "unlockachivement achievement_single_win_5 5",
                      }));
    EXPECT_EQ(registered, (std::vector<int>{0, 1}));
}

TEST_F(AchievementTest, PointAndWinThresholds) {
    const struct {
        int32_t points;
        int32_t wins;
        std::vector<int> registered;
    } cases[] = {
        {3000, 0, {3}},
        {99999, 2, {8, 3, 4}},
        {1000000, 100, {8, 9, 10, 11, 3, 4, 5, 6, 7}},
        {0, 10, {8, 9, 10}},
    };
    for (const auto& c : cases) {
        registered.clear();
        save.setSingleWinPoint(c.points);
        me.win = c.wins;
        reporter.sendMultiAchievement();
        reporter.sendSingleAchievement();
        EXPECT_EQ(registered, c.registered) << c.points << " " << c.wins;
    }
}

TEST_F(AchievementTest, TicTacToeRunAndAHugeOnlineRecord) {
    save.setSingle33WinPoint(42);
    me.win = 2000000000;  // x 3 would not fit: the score stays at the top of the range
    reporter.sendLeaderBoardScore(AchievementReporter::kTicTacToeRun);
    reporter.sendLeaderBoardScore(AchievementReporter::kOnlineRecord);
    const auto lines = sent();
    EXPECT_EQ(lines.front(), "changeleaderboard3 42");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "changeleaderboard2 2147483647"), lines.end());
}

}  // namespace
}  // namespace gridora
