#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/gateway/store/matchmaking.h"
#include "apps/gateway/store/presence.h"
#include "apps/gateway/store/redis_connection.h"

// Matches in the server: one stream per player that relays the other's messages to it in
// order ("{m:ID}:to:a", "{m:ID}:to:b"), where each side is held now ("{m:ID}:at": the gateway,
// the player and the session), the record of an invitation ("{m:ID}:info"), and the notices
// that tell a session of its match: a list per session beside the queues
// ("{mm}:notices:SESSION"), so that the script that pairs two players also tells them, in the
// same step. Invitations wait in the invited profile's list ("{p:ID}:inbox"). Whatever is
// stored for a player is also pushed to the gateway that holds it (pushes.h), in the same
// script where one step both stores and tells; the stored copy is what a gateway reads after a
// reconnect. Everything read back is checked: a record, entry or notice that does not have the
// expected shape is not used.
namespace gridora::gateway {

// The longest peer message relayed.
inline constexpr std::size_t kMaxMessageBytes = 4096;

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
    std::string id;    // the stream entry's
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
    // The record of a notice's text; none when it is not one.
    static std::optional<MatchRecord> recordOfNotice(std::string_view text);
    // Sends both players' sessions the notice of a match, pushed to the gateways that hold them.
    static bool announce(RedisConnection& redis, const MatchRecord& match,
                         const std::array<std::optional<Whereabouts>, 2>& held);

    // Stores the invitation and tells the invited player, on its gateway when it is held.
    static bool invite(RedisConnection& redis, const MatchRecord& match,
                       const std::optional<Whereabouts>& invited);
    static std::optional<MatchRecord> invitation(RedisConnection& redis, std::string_view matchId);
    // The invited player's acceptance on gateway: the match starts when it was still open and
    // the session's player is the one invited. Both players get their notice.
    static bool accept(RedisConnection& redis, const MatchRecord& match, std::string_view session,
                       std::string_view gateway);
    // The inviter's withdrawal. False when the invitation was accepted first.
    static bool cancel(RedisConnection& redis, std::string_view matchId, std::string_view inviter);
    // The open invitations a player has received, newest first (at most 16 are kept).
    static std::vector<MatchRecord> invitations(RedisConnection& redis, std::string_view player);
    static void forgetInvitation(RedisConnection& redis, std::string_view player,
                                 std::string_view matchId);

    // The relay. A player is a side of the match, 0 or 1 (its index in the record): it sends
    // into the other side's stream and reads its own. Each side says where it is held when it
    // joins the match and when it comes back, so that what is sent to it is pushed there; the
    // number of the last command of the side that a send carried (0 before the first), none
    // when the server did not answer.
    static std::optional<uint64_t> locate(RedisConnection& redis, std::string_view matchId,
                                          std::size_t side, const MatchPlayer& player,
                                          std::string_view gateway);
    // A side joins: where it is held, and the entries sent to it before (a side sends as soon
    // as it has joined, which may be before the other did); the notice that brought the match
    // leaves the session's list when it is given.
    static StreamRead<MatchEntry> join(RedisConnection& redis, const MatchRecord& match,
                                       std::size_t side, std::string_view gateway,
                                       std::string_view notice);
    // seq: the number of the sender's command that sends it (0: none), kept with the match.
    static bool send(RedisConnection& redis, std::string_view matchId, std::size_t to,
                     std::string_view body, uint64_t seq = 0);
    // Several sends in one round trip, as a gateway that speaks for many players makes them.
    struct Sending {
        std::string matchId;
        std::size_t to = 0;
        std::string body;
        uint64_t seq = 0;
    };
    static std::vector<bool> sendAll(RedisConnection& redis, const std::vector<Sending>& sends);
    // Tells the other side.
    static bool leave(RedisConnection& redis, std::string_view matchId, std::size_t side);
    // The side's entries after the entry after ("0-0": from the first).
    static StreamRead<MatchEntry> readEntries(RedisConnection& redis, std::string_view matchId,
                                              std::size_t side, std::string_view after);

    // Takes the session's waiting notices and the profile's invitations.
    static StreamRead<Notice> takeNotices(RedisConnection& redis, std::string_view player,
                                          std::string_view session);
    // Drops what is left for an ended session.
    static void forgetSession(RedisConnection& redis, std::string_view session);

private:
    // An XREAD's reply for one stream, read past after.
    static StreamRead<MatchEntry> entriesOf(const RedisReply& reply, std::string_view after);
};

}  // namespace gridora::gateway
