/*
 * Keeps a player's data in Redis under per-player keys, plus name keys that lead to a profile id
 * and one sorted set per leaderboard. The functions hold no state of their own: each works through
 * the connection it is given. Device keys and achievements go through Lua scripts, because there
 * the decision to write depends on the value already stored and both must be one step. Stored
 * names, ids, cloud copies and achievements are checked again when read, and unusable ones are
 * replaced or left out.
 */
#include "apps/gateway/store/player_store.h"

#include <algorithm>

#include "apps/gateway/store/matches.h"
#include "apps/gateway/store/player_names.h"
#include "apps/gateway/store/service_keys.h"
#include "gridora/util/json_text.h"

namespace gridora::gateway {

namespace {

// KEYS: the device. ARGV: the key's digest.
const RedisScript kDeviceScript(R"lua(
local known = redis.call('GET', KEYS[1])
if not known then
  redis.call('SET', KEYS[1], ARGV[1])
  return 2
end
if known == ARGV[1] then return 1 end
return 0
)lua");

// KEYS: the achievements. ARGV: key, count, the most keys kept.
const RedisScript kAchievementScript(R"lua(
local old = redis.call('HGET', KEYS[1], ARGV[1])
if not old and redis.call('HLEN', KEYS[1]) >= tonumber(ARGV[3]) then return 0 end
if old and tonumber(old) and tonumber(old) >= tonumber(ARGV[2]) then return 1 end
redis.call('HSET', KEYS[1], ARGV[1], ARGV[2])
return 1
)lua");

// ZREVRANK counts from 0, so the leader's 0 becomes rank 1. A player who is not on the board has
// neither rank nor score and gets no row. The name stays empty.
std::optional<LeaderboardRow> rowOf(const RedisReply& rank, const RedisReply& score) {
    const std::optional<int64_t> place = rank.integer();
    const std::optional<int64_t> points = score.integer();
    if (!place || !points) {
        return std::nullopt;
    }
    return LeaderboardRow{*place + 1, {}, *points};
}

}  // namespace

PlayerStore::DeviceCheck PlayerStore::checkDevice(RedisConnection& redis, std::string_view player,
                                                  std::string_view keyDigest) {
    const RedisReply reply =
        redis.run(kDeviceScript, {keys::player(player, "device")}, {std::string(keyDigest)});
    // A reply without an integer becomes -1 and so Failed, which keeps an unanswered call apart
    // from Refused, the script's 0 for a different digest.
    switch (reply.integer().value_or(-1)) {
        case 2:
            return DeviceCheck::Registered;
        case 1:
            return DeviceCheck::Known;
        case 0:
            return DeviceCheck::Refused;
        default:
            return DeviceCheck::Failed;
    }
}

std::optional<SignInState> PlayerStore::signIn(RedisConnection& redis, const Presence& presence,
                                               std::string_view name,
                                               std::chrono::milliseconds life) {
    const std::string& id = presence.player;
    // This comes before the profile is written, so when the pipeline below fails the caller gets
    // nothing although the presence may already have been taken.
    Presences::take(redis, presence, life);
    const std::vector<RedisReply> replies =
        redis.pipeline({{"HSET", keys::player(id, "profile"), "name", std::string(name)},
                        {"SET", keys::playerName(name), id},
                        {"GET", keys::player(id, "cloud")}});
    if (!std::ranges::all_of(replies, &RedisReply::ok)) {
        return std::nullopt;
    }
    SignInState state;
    // A missing or malformed copy does not fail the sign-in; the state just comes back without
    // one. Index 2 is the GET, third in the pipeline.
    if (const std::string_view cloud = replies[2].text(); isCloudCopy(cloud)) {
        state.cloudCopy = std::string(cloud);
    }
    return state;
}

namespace {

// The session is part of the key, so two sessions of one profile never overwrite each other's
// state.
std::string stateKey(std::string_view player, std::string_view session) {
    return keys::player(player, "state:" + std::string(session));
}

}  // namespace

std::vector<bool> PlayerStore::storeSessionStates(RedisConnection& redis,
                                                  const std::vector<SessionState>& states) {
    std::vector<RedisConnection::Args> commands;
    commands.reserve(states.size());
    for (const SessionState& state : states) {
        // Each SET with PX starts the life again, so it runs from the latest store.
        commands.push_back({"SET", stateKey(state.player, state.session), state.text, "PX",
                            millis(kSessionStateLife)});
    }
    std::vector<bool> stored;
    stored.reserve(states.size());
    // Replies come in the order of the commands, so stored[i] answers for states[i].
    for (const RedisReply& reply : redis.pipeline(commands)) {
        stored.push_back(reply.ok());
    }
    return stored;
}

std::optional<std::string> PlayerStore::sessionState(RedisConnection& redis,
                                                     std::string_view player,
                                                     std::string_view session) {
    const RedisReply reply = redis.command({"GET", stateKey(player, session)});
    // A nil reply is a successful answer for a key that is absent or expired, so it needs its own
    // test beside ok().
    if (!reply.ok() || reply.isNil()) {
        return std::nullopt;
    }
    return std::string(reply.text());
}

void PlayerStore::forgetSessionState(RedisConnection& redis, std::string_view player,
                                     std::string_view session) {
    redis.command({"DEL", stateKey(player, session)});
}

std::optional<std::string> PlayerStore::findByName(RedisConnection& redis, std::string_view name) {
    // The search text is cleaned, but signIn files the id under the name exactly as given, so
    // signIn must be passed an already cleaned name for it to be found here. A blank search looks
    // up "Player".
    const RedisReply id = redis.command({"GET", keys::playerName(cleanPlayerName(name))});
    if (!keys::isToken(id.text())) {
        return std::nullopt;
    }
    return std::string(id.text());
}

std::string PlayerStore::nameOf(RedisConnection& redis, std::string_view player) {
    return cleanPlayerName(redis.command({"HGET", keys::player(player, "profile"), "name"}).text());
}

bool PlayerStore::isCloudCopy(std::string_view text) {
    Json::Value record;
    // The size is tested first so that an oversized text is never parsed. Valid JSON that is not
    // an object, such as an array, is refused too.
    return text.size() <= kMaxCloudBytes && json::parse(text, record) && record.isObject();
}

bool PlayerStore::storeCloudCopy(RedisConnection& redis, std::string_view player,
                                 std::string_view text) {
    return isCloudCopy(text) &&
           redis.command({"SET", keys::player(player, "cloud"), std::string(text)}).ok();
}

bool PlayerStore::isAchievementKey(std::string_view key) {
    auto allowed = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    };
    return !key.empty() && key.size() <= kMaxAchievementKeyBytes &&
           std::ranges::all_of(key, allowed);
}

bool PlayerStore::storeAchievement(RedisConnection& redis, std::string_view player,
                                   const Achievement& achievement) {
    if (!isAchievementKey(achievement.key) || achievement.count < 0) {
        return false;
    }
    // True means the key holds at least this count, not that it was written: with 5 stored,
    // sending 3 returns true and leaves 5. At the limit, keys already present can still rise.
    return redis
               .run(kAchievementScript, {keys::player(player, "achievements")},
                    {achievement.key, std::to_string(achievement.count),
                     std::to_string(kMaxAchievements)})
               .integer()
               .value_or(0) == 1;
}

std::vector<Achievement> PlayerStore::achievements(RedisConnection& redis,
                                                   std::string_view player) {
    const RedisReply pairs = redis.command({"HGETALL", keys::player(player, "achievements")});
    std::vector<Achievement> stored;
    // HGETALL returns fields and values alternating, hence steps of two, and i + 1 keeps a field
    // without its value from being read.
    for (std::size_t i = 0; i + 1 < pairs.size() && stored.size() < kMaxAchievements; i += 2) {
        const std::string_view key = pairs.element(i).text();
        const std::optional<int64_t> count = pairs.element(i + 1).integer();
        if (isAchievementKey(key) && count && *count >= 0) {
            stored.push_back({std::string(key), *count});
        }
    }
    // A Redis hash has no promised order, so sorting by key gives callers a stable list.
    std::ranges::sort(stored, {}, &Achievement::key);
    return stored;
}

bool PlayerStore::postScore(RedisConnection& redis, int board, std::string_view player,
                            int64_t score) {
    if (board < 1 || board > kLeaderboards || score < 0) {
        return false;
    }
    // GT adds a new player but only ever raises an existing score. A lower score still gets a good
    // reply, so true does not mean a new best.
    return redis
        .command(
            {"ZADD", keys::leaderboard(board), "GT", std::to_string(score), std::string(player)})
        .ok();
}

Leaderboard PlayerStore::leaderboard(RedisConnection& redis, int board, std::string_view player,
                                     int64_t topCount) {
    const std::string key = keys::leaderboard(board);
    // ZREVRANGE includes its end index, so a topCount of 10 asks for 0 to 9. topCount must be at
    // least 1, since 0 would give the end -1, which means the whole board.
    const std::vector<RedisReply> replies =
        redis.pipeline({{"ZREVRANGE", key, "0", std::to_string(topCount - 1), "WITHSCORES"},
                        {"ZREVRANK", key, std::string(player)},
                        {"ZSCORE", key, std::string(player)}});
    Leaderboard result;
    std::vector<std::string> ids;
    for (std::size_t i = 0; i + 1 < replies[0].size(); i += 2) {
        const std::string_view id = replies[0].element(i).text();
        const std::optional<int64_t> score = replies[0].element(i + 1).integer();
        if (keys::isToken(id) && score) {
            ids.emplace_back(id);
            // The rank counts the rows kept so far, so a skipped entry leaves no gap. ids grows in
            // step with top, which lets the loop below match names to rows by index.
            result.top.push_back({static_cast<int64_t>(result.top.size()) + 1, {}, *score});
        }
    }
    result.mine = rowOf(replies[1], replies[2]);
    // Names are fetched after the ranking, with one round trip per row, so the cost grows with
    // topCount.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        result.top[i].name = nameOf(redis, ids[i]);
    }
    return result;
}

}  // namespace gridora::gateway
