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

// Matches in the server: one stream per player that relays the other's messages to it in
// order ("{m:ID}:to:a", "{m:ID}:to:b"), the heartbeat counts ("{m:ID}:beats"), the record of an
// invitation ("{m:ID}:info"), and the notices that tell a session of its match: a list per
// session beside the queues ("{mm}:notices:SESSION"), so that the script that pairs two players
// also tells them, in the same step. Invitations wait in the invited profile's list
// ("{p:ID}:inbox"). Everything read back is checked: a record, entry or notice that does not
// have the expected shape is not used.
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

// A message to a player of a match: a peer message, or the other player's leaving.
struct MatchEntry {
    enum class Kind { Message, Out };
    Kind kind = Kind::Message;
    std::string body;  // a peer message's text
};

// A notice to a session: a match it is in, or an invitation its profile received.
struct Notice {
    enum class Kind { Match, Invitation };
    Kind kind = Kind::Match;
    MatchRecord match;    // the whole match for a match notice
    std::string matchId;  // the invitation's for an invitation
};

// What a read brought: the usable items, and for a stream where the next read starts (past
// the unusable ones too). Empty and unchanged when the read timed out; failed when the
// connection broke.
template <class Item>
struct StreamRead {
    bool failed = false;
    std::string next;
    std::vector<Item> items;
};

class Matches {
public:
    // A match's keys live this long after the last heartbeat of one of its players, an
    // invitation this long without an answer.
    static constexpr std::chrono::minutes kMatchLife{30};
    static constexpr std::chrono::minutes kInvitationLife{10};

    // A new match id for an invitation.
    static std::optional<std::string> newMatchId(RedisConnection& redis);
    // The notice of a match, as the sessions of its players read it.
    static std::string noticeText(const MatchRecord& match);
    // Sends both players' sessions the notice of a match.
    static bool announce(RedisConnection& redis, const MatchRecord& match);

    // Stores the invitation and tells the invited player.
    static bool invite(RedisConnection& redis, const MatchRecord& match);
    static std::optional<MatchRecord> invitation(RedisConnection& redis, std::string_view matchId);
    // The invited player's acceptance: the match starts when it was still open and the
    // session's player is the one invited. Both players get their notice.
    static bool accept(RedisConnection& redis, const MatchRecord& match, std::string_view session);
    // The inviter's withdrawal. False when the invitation was accepted first.
    static bool cancel(RedisConnection& redis, std::string_view matchId, std::string_view inviter);
    // The open invitations a player has received, newest first (at most 16 are kept).
    static std::vector<MatchRecord> invitations(RedisConnection& redis, std::string_view player);
    static void forgetInvitation(RedisConnection& redis, std::string_view player,
                                 std::string_view matchId);

    // The relay. A player is a side of the match, 0 or 1 (its index in the record): it sends
    // into the other side's stream and reads its own.
    static bool send(RedisConnection& redis, std::string_view matchId, std::size_t to,
                     std::string_view body);
    // Tells the other side, and ends a read of the leaver's own stream that is waiting.
    static bool leave(RedisConnection& redis, std::string_view matchId, std::size_t side);
    static StreamRead<MatchEntry> readEntries(RedisConnection& redis, std::string_view matchId,
                                              std::size_t side, std::string_view after,
                                              std::chrono::milliseconds block);

    // A heartbeat in the match: counts the player's own beat and answers the opponent's count
    // (0 before its first); none when the connection broke.
    static std::optional<int64_t> beat(RedisConnection& redis, std::string_view matchId,
                                       std::string_view player, std::string_view opponent);

    // Takes the session's waiting notices, waiting up to block for one of its matches when
    // there are none.
    static StreamRead<Notice> takeNotices(RedisConnection& redis, std::string_view player,
                                          std::string_view session,
                                          std::chrono::milliseconds block);
    // Ends a wait for the session's notices, with none.
    static void wake(RedisConnection& redis, std::string_view session);
    // Drops what is left for an ended session.
    static void forgetSession(RedisConnection& redis, std::string_view session);
};

}  // namespace gridora::desktop::game_service
