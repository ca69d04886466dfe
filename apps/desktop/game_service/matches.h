#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/desktop/game_service/matchmaking.h"
#include "apps/desktop/game_service/redis_connection.h"

// Matches in the server: a record of the two players ("{m:ID}:info"), the stream that relays
// their messages in order ("{m:ID}:stream"), and the notices that tell each player's session of
// a match or an invitation (the player's inbox stream "{p:ID}:inbox"). Everything read back is
// checked: a record or entry that does not have the expected shape is not used.
namespace gridora::desktop::game_service {

// The longest peer message relayed, and the longest player name kept.
inline constexpr std::size_t kMaxMessageBytes = 4096;
inline constexpr std::size_t kMaxNameBytes = 32;

struct MatchPlayer {
    std::string id;
    std::string name;
    std::string session;  // empty for an invited player who has not accepted yet
};

struct MatchRecord {
    enum class State { Invited, Playing, Cancelled };
    // Paired from a queue, or an invitation.
    enum class Origin { Queue, Invitation };
    std::string id;
    Rule rule = Rule::Free;
    State state = State::Playing;
    Origin origin = Origin::Queue;
    // The player who created the match (the one whose request paired it, or the inviter)
    // and the other one.
    std::array<MatchPlayer, 2> players;

    // The index of the session's player; none when it is not one of them.
    std::optional<std::size_t> sideOf(std::string_view playerId, std::string_view session) const;
};

// A message in a match's stream.
struct MatchEntry {
    enum class Kind { Message, Out };
    std::string id;  // the stream entry id, where reading goes on
    std::string from;
    Kind kind = Kind::Message;
    std::string body;  // a peer message's text
};

// A notice in a player's inbox.
struct Notice {
    enum class Kind { Match, Invitation };
    Kind kind = Kind::Match;
    std::string matchId;
    std::string session;  // for a match notice: the session it is meant for
};

// What a read brought: the usable entries and where the next read starts (past the unusable
// ones too). Empty and unchanged when the read timed out; failed when the connection broke.
template <class Item>
struct StreamRead {
    bool failed = false;
    std::string next;
    std::vector<Item> items;
};

class Matches {
public:
    // A match record lives this long after the last heartbeat of one of its players, an
    // invitation this long without an answer.
    static constexpr std::chrono::minutes kMatchLife{30};
    static constexpr std::chrono::minutes kInvitationLife{10};

    // A new match id for an invitation.
    static std::optional<std::string> newMatchId(RedisConnection& redis);
    // Stores a paired match and sends both players their notice.
    static bool start(RedisConnection& redis, const MatchRecord& match);
    static std::optional<MatchRecord> read(RedisConnection& redis, std::string_view matchId);

    // Stores the invitation and tells the invited player.
    static bool invite(RedisConnection& redis, const MatchRecord& match);
    // The invited player's acceptance: the match starts when it was still open and the
    // session's player is the one invited. Both players get their notice.
    static bool accept(RedisConnection& redis, const MatchRecord& match, std::string_view session);
    // The inviter's withdrawal. False when the invitation was accepted first.
    static bool cancel(RedisConnection& redis, std::string_view matchId, std::string_view inviter);
    // The open invitations a player has received, newest first (at most 16 are kept).
    static std::vector<MatchRecord> invitations(RedisConnection& redis, std::string_view player);
    static void forgetInvitation(RedisConnection& redis, std::string_view player,
                                 std::string_view matchId);

    // The relay.
    static bool send(RedisConnection& redis, std::string_view matchId, std::string_view from,
                     std::string_view body);
    static bool leave(RedisConnection& redis, std::string_view matchId, std::string_view from);
    static StreamRead<MatchEntry> readEntries(RedisConnection& redis, std::string_view matchId,
                                              std::string_view after,
                                              std::chrono::milliseconds block);

    // A heartbeat in the match: counts the player's own beat and answers the opponent's count
    // (0 before its first); none when the connection broke.
    static std::optional<int64_t> beat(RedisConnection& redis, std::string_view matchId,
                                       std::string_view player, std::string_view opponent);

    // The inbox: where a new reader starts ("0-0" for an empty one), and the notices after
    // an entry id.
    static std::optional<std::string> inboxEnd(RedisConnection& redis, std::string_view player);
    static StreamRead<Notice> readInbox(RedisConnection& redis, std::string_view player,
                                        std::string_view after, std::chrono::milliseconds block);
    // Ends a read of the player's inbox that is waiting, without a notice.
    static void wake(RedisConnection& redis, std::string_view player);
};

}  // namespace gridora::desktop::game_service
