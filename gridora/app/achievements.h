#pragma once

#include <cstdint>
#include <functional>

namespace gridora {

class SaveData;
class PlayerDataInfo;

// Leaderboard scores and achievement unlocks for the game service, shared by both play scenes.
// Each report is one host command; nothing waits for an answer and nothing is retried. The
// statistics come from the save data and the local player's record; registering a sent unlock
// is the owner's (the application manager stores it as a setting).
class AchievementReporter {
public:
    using Register = std::function<void(int index)>;

    // Leaderboards: 0 five-in-a-row single points, 1 online wins x 3 + draws, 2 best
    // noughts-and-crosses run.
    enum LeaderBoard { kSinglePoints = 0, kOnlineRecord = 1, kTicTacToeRun = 2 };

    AchievementReporter(const SaveData& save, const PlayerDataInfo& me, Register registered);

    // The leaderboard of type, then every multi-win and single-point unlock the statistics
    // qualify for and both progress reports.
    void sendLeaderBoardScore(int type);
    void sendMultiAchievement();
    void sendMultiWinProgressAchievement(int unused);
    void sendSingleAchievement();
    void sendSingleProgressAchievement(int unused);
    // The level unlocks for a single-player five-in-a-row win at level (0 to 8).
    void sendSingleAchievement_winAiLevel(int level);

private:
    void unlock(const char* key, int32_t count);
    void unlockAndRegister(const char* key, int32_t count, int index);

    const SaveData& save_;
    const PlayerDataInfo& me_;
    Register registered_;
};

}  // namespace gridora
