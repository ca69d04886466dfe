#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/gateway/store/redis_connection.h"

// Which session of a player is signed in, and which gateway holds it: "{p:ID}:session" holds
// "SESSION GATEWAY" for a time to live that the holding gateway renews, for all its players in
// one round trip. A key that lapsed means the player's gateway is gone: its match is over.
namespace gridora::gateway {

struct Whereabouts {
    std::string gateway;
    std::string session;
};

struct Presence {
    std::string player;
    Whereabouts held;
};

class Presences {
public:
    // Where the player is held; none when nowhere (or the stored text is not whereabouts).
    static std::optional<Whereabouts> of(RedisConnection& redis, std::string_view player);
    // Of many players in one round trip, in order.
    static std::vector<std::optional<Whereabouts>> ofAll(RedisConnection& redis,
                                                         const std::vector<std::string>& players);
    static std::optional<Whereabouts> parse(std::string_view text);
    static std::string text(const Whereabouts& held);

    // Takes the player for held; what held it before, when that was another session.
    static std::optional<Whereabouts> take(RedisConnection& redis, const Presence& presence,
                                           std::chrono::milliseconds life);
    // Renews each presence for life; false for one whose player signed in elsewhere since. A
    // presence that lapsed (a server that stood still) is taken back.
    static std::vector<bool> renewAll(RedisConnection& redis, const std::vector<Presence>& held,
                                      std::chrono::milliseconds life);
    // Ends the presence, unless another session holds the player now.
    static void end(RedisConnection& redis, const Presence& presence);
};

}  // namespace gridora::gateway
