#include "gridora/app/achievements.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "gridora/app/player_data_info.h"
#include "gridora/app/save_data.h"
#include "gridora/host/host_calls.h"

namespace gridora {

namespace {

struct Unlock {
    const char* key;
    int32_t threshold;
    int index;  // registered under USERACHIV<index>
};

// Reached when the count is at least the threshold.
constexpr std::array<Unlock, 3> kLevelUnlocks{{{"achievement_single_win_1", 1, 0},
                                               {"achievement_single_win_5", 5, 1},
                                               {"achievement_single_win_9", 9, 2}}};
constexpr std::array<Unlock, 5> kPointUnlocks{
    {{"achievement_single_win_point_3000", 3000, 3},
     {"achievement_single_win_point_30000", 30000, 4},
     {"achievement_single_win_point_100000", 100000, 5},
     {"achievement_single_win_point_500000", 500000, 6},
     {"achievement_single_win_point_1000000", 1000000, 7}}};
constexpr std::array<Unlock, 4> kMultiWinUnlocks{{{"achievement_multi_win_1", 1, 8},
                                                  {"achievement_multi_win_3", 3, 9},
                                                  {"achievement_multi_win_10", 10, 10},
                                                  {"achievement_multi_win_100", 100, 11}}};

constexpr std::array<const char*, 3> kLeaderBoardCommands{
    "changeleaderboard1", "changeleaderboard2", "changeleaderboard3"};

// Wins x 3 + draws, held to the 32-bit range the host's integer takes.
int32_t onlineScore(const PlayerDataInfo& me) {
    const int64_t score = int64_t{me.win} * 3 + me.draw;
    return static_cast<int32_t>(std::clamp<int64_t>(score, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

AchievementReporter::AchievementReporter(const SaveData& save, const PlayerDataInfo& me,
                                         Register registered)
    : save_(save), me_(me), registered_(std::move(registered)) {}

void AchievementReporter::unlock(const char* key, int32_t count) {
    Json::Value command;
    command["command"] = "unlockachivement";
    command["value"] = key;
    command["subvalue"] = count;
    ztPlayGameMessage(command);
}

void AchievementReporter::unlockAndRegister(const char* key, int32_t count, int index) {
    unlock(key, count);
    if (registered_) {
        registered_(index);
    }
}

void AchievementReporter::sendLeaderBoardScore(int type) {
    if (type >= 0 && type < static_cast<int>(kLeaderBoardCommands.size())) {
        const int32_t scores[] = {save_.getSingleWinPoint(), onlineScore(me_),
                                  save_.getSingle33WinPoint()};
        Json::Value command;
        command["command"] = kLeaderBoardCommands[type];
        command["value"] = scores[type];
        ztPlayGameMessage(command);
    }
    sendMultiAchievement();
    sendMultiWinProgressAchievement(0);
    sendSingleAchievement();
    sendSingleProgressAchievement(0);
}

void AchievementReporter::sendMultiAchievement() {
    for (const Unlock& u : kMultiWinUnlocks) {
        if (me_.win >= u.threshold) {
            unlockAndRegister(u.key, me_.win, u.index);
        }
    }
}

void AchievementReporter::sendMultiWinProgressAchievement(int /*unused*/) {
    if (me_.win > 0) {
        unlock("achievement_multi_win_10000_progress", me_.win);
    }
}

void AchievementReporter::sendSingleAchievement() {
    const int32_t points = save_.getSingleWinPoint();
    for (const Unlock& u : kPointUnlocks) {
        if (points >= u.threshold) {
            unlockAndRegister(u.key, points, u.index);
        }
    }
}

void AchievementReporter::sendSingleProgressAchievement(int /*unused*/) {
    if (save_.getWin() >= 0) {
        unlock("achievement_single_win_100_progress", save_.getSingleWinCnt());
    }
}

void AchievementReporter::sendSingleAchievement_winAiLevel(int level) {
    const int32_t reached = level + 1;
    for (const Unlock& u : kLevelUnlocks) {
        if (reached >= u.threshold) {
            unlockAndRegister(u.key, reached, u.index);
        }
    }
}

}  // namespace gridora
