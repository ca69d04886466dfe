#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/gateway/store/presence.h"
#include "apps/gateway/store/redis_connection.h"

// What the server keeps of a player: the device it registered, the profile and its session (the
// presence, and the state a gateway that takes the session over carries on from), the name that
// finds it, the cloud copy of the save record, achievements, and its scores on the three
// leaderboards.
namespace gridora::gateway {

// The longest cloud copy kept (a save record is about 150 bytes), the most achievements kept
// per player and the longest achievement key.
inline constexpr std::size_t kMaxCloudBytes = 2048;
inline constexpr std::size_t kMaxAchievements = 64;
inline constexpr std::size_t kMaxAchievementKeyBytes = 64;
inline constexpr int kLeaderboards = 3;

struct Achievement {
    std::string key;
    int64_t count = 0;
};

struct LeaderboardRow {
    int64_t rank = 0;  // from 1
    std::string name;
    int64_t score = 0;
};

struct Leaderboard {
    std::vector<LeaderboardRow> top;
    std::optional<LeaderboardRow> mine;
};

// What a gateway keeps of a session.
struct SessionState {
    std::string player;
    std::string session;
    std::string text;
};

// What sign-in finds.
struct SignInState {
    std::optional<std::string> cloudCopy;
};

class PlayerStore {
public:
    // The device's key, as its digest: the first sign-in of a device id registers it, later ones
    // must bring the same key. Failed when the server did not answer.
    enum class DeviceCheck { Known, Registered, Refused, Failed };
    static DeviceCheck checkDevice(RedisConnection& redis, std::string_view player,
                                   std::string_view keyDigest);

    // Takes the profile for the presence: the latest sign-in of a profile wins, and the gateway
    // of the one before hears that it was taken over.
    static std::optional<SignInState> signIn(RedisConnection& redis, const Presence& presence,
                                             std::string_view name, std::chrono::milliseconds life);

    // What a gateway keeps of a session, for the gateway that carries it on after a reconnect:
    // a text of the gateway's own, kept this long after its last change.
    static constexpr std::chrono::hours kSessionStateLife{24};
    // Several sessions' states in one round trip; whether each was stored.
    static std::vector<bool> storeSessionStates(RedisConnection& redis,
                                                const std::vector<SessionState>& states);
    static std::optional<std::string> sessionState(RedisConnection& redis, std::string_view player,
                                                   std::string_view session);
    static void forgetSessionState(RedisConnection& redis, std::string_view player,
                                   std::string_view session);
    // The profile last signed in under name, and the name a profile signed in with.
    static std::optional<std::string> findByName(RedisConnection& redis, std::string_view name);
    static std::string nameOf(RedisConnection& redis, std::string_view player);

    // A cloud copy is a JSON object of at most kMaxCloudBytes.
    static bool isCloudCopy(std::string_view text);
    static bool storeCloudCopy(RedisConnection& redis, std::string_view player,
                               std::string_view text);

    // Keeps the highest count per key; refuses new keys past kMaxAchievements.
    static bool isAchievementKey(std::string_view key);
    static bool storeAchievement(RedisConnection& redis, std::string_view player,
                                 const Achievement& achievement);
    static std::vector<Achievement> achievements(RedisConnection& redis, std::string_view player);

    // Keeps the best score per player.
    static bool postScore(RedisConnection& redis, int board, std::string_view player,
                          int64_t score);
    static Leaderboard leaderboard(RedisConnection& redis, int board, std::string_view player,
                                   int64_t topCount);
};

}  // namespace gridora::gateway
