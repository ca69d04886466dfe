/*
 * Runs two-player matches as records, lists and streams on a Redis server, and keeps no state in
 * the process besides constants and scripts. A record is a flat set of text fields, written the
 * same way into an invitation's hash and into a match notice, and checked again whenever it is
 * read back. An invitation is stored, then accepted or cancelled by a script that decides on the
 * server; accepting pushes the started match to the notice lists of both sessions. From then on
 * each side reads its own stream by position and writes to the other's, while heartbeats renew the
 * life of the streams.
 */
#include "apps/desktop/game_service/matches.h"

#include <cstdio>
#include <map>

#include "apps/desktop/game_service/profile.h"
#include "apps/desktop/game_service/service_keys.h"
#include "gridora/util/json_text.h"

namespace gridora::desktop::game_service {

namespace {

using Args = RedisConnection::Args;
using Fields = std::map<std::string, std::string, std::less<>>;

// A player's stream keeps about this many entries: far more than arrive between two reads of
// a reader that is not stuck (one that is, is lost to the heartbeat first), few enough to
// bound a match's memory.
constexpr std::string_view kMatchStreamLength = "512";
// Invitations to a player who does not read them are capped: only the last few are kept.
constexpr int kKeptNotices = 64;
// Bounds one LPOP per list; with more notices waiting, the rest stay in the list for the next
// call.
constexpr std::string_view kNoticeCount = "16";
// Bounds one XREAD; a longer backlog is read on by passing the returned position to the next call.
constexpr std::size_t kReadCount = 64;
// Used both for trimming a player's set of invitations and for listing it, so the two limits
// agree.
constexpr int kKeptInvitations = 16;
// The trailing space belongs to the prefix: what follows it is taken whole as the match id.
constexpr std::string_view kInvitePrefix = "invite ";

// Names the stream that the given side reads, so a sender passes the other player's side. Side 0
// is "a"; any other value gives "b".
std::string streamOf(std::string_view matchId, std::size_t side) {
    return keys::match(matchId, side == 0 ? "to:a" : "to:b");
}

// Keyed by player, not by session, because an inviter may not know the invited player's session:
// the record leaves it empty until the invitation is accepted.
std::string profileInbox(std::string_view player) {
    return keys::player(player, "inbox");
}

// KEYS: the invitation. ARGV: the invited player, its session, the match's life in ms.
const RedisScript kAcceptScript(R"lua(
if redis.call('HGET', KEYS[1], 'state') ~= 'invited' then return 0 end
if redis.call('HGET', KEYS[1], 'b') ~= ARGV[1] then return 0 end
redis.call('HSET', KEYS[1], 'state', 'playing', 'bs', ARGV[2])
redis.call('PEXPIRE', KEYS[1], ARGV[3])
return 1
)lua");

// KEYS: the invitation. ARGV: the inviter. 0 when the invitation was accepted first.
const RedisScript kCancelScript(R"lua(
if redis.call('HGET', KEYS[1], 'a') ~= ARGV[1] then return 1 end
local state = redis.call('HGET', KEYS[1], 'state')
if state == 'playing' then return 0 end
if state == 'invited' then redis.call('HSET', KEYS[1], 'state', 'cancelled') end
return 1
)lua");

// These words are also compared and written by the two scripts and parsed by recordOf, so a
// changed word has to change in all of them.
std::string_view stateName(MatchRecord::State state) {
    switch (state) {
        case MatchRecord::State::Invited:
            return "invited";
        case MatchRecord::State::Cancelled:
            return "cancelled";
        case MatchRecord::State::Playing:
            break;
    }
    return "playing";
}

// A missing field reads as empty text. The view points into the map, which must outlive it.
std::string_view field(const Fields& fields, std::string_view name) {
    const auto it = fields.find(name);
    return it != fields.end() ? std::string_view(it->second) : std::string_view();
}

// A record's fields: the invitation's hash and a match notice's object use the same names.
Fields recordFields(const MatchRecord& match) {
    // The order carries meaning: in an invitation, player 0 ("a") is the inviter and player 1
    // ("b") the invited one, as the scripts assume.
    const MatchPlayer& a = match.players[0];
    const MatchPlayer& b = match.players[1];
    return {{"id", match.id},
            {"rule", std::string(ruleName(match.rule))},
            {"state", std::string(stateName(match.state))},
            {"via", match.origin == MatchRecord::Origin::Queue ? "queue" : "invite"},
            {"a", a.id},
            {"an", a.name},
            {"as", a.session},
            {"b", b.id},
            {"bn", b.name},
            {"bs", b.session}};
}

// Reads one side's three fields, for "a" these are "a", "an" and "as". A bad id or session rejects
// the player, while the name is passed through cleanPlayerName and cannot fail the record.
std::optional<MatchPlayer> playerOf(const Fields& fields, std::string_view side, bool invited) {
    MatchPlayer player;
    player.id = std::string(field(fields, side));
    player.name = cleanPlayerName(field(fields, std::string(side) + "n"));
    player.session = std::string(field(fields, std::string(side) + "s"));
    // With invited set, an empty session passes, since the invited player has none in the record
    // before accepting.
    const bool sessionOk = keys::isToken(player.session) || (invited && player.session.empty());
    if (!keys::isToken(player.id) || !sessionOk) {
        return std::nullopt;
    }
    return player;
}

// Rebuilds a record from untyped text and refuses it as a whole on the first bad field. The empty
// map of an expired hash is refused too, because its "via" is empty.
std::optional<MatchRecord> recordOf(const Fields& fields) {
    MatchRecord match;
    match.id = std::string(field(fields, "id"));
    const std::string_view rule = field(fields, "rule");
    const std::string_view state = field(fields, "state");
    const std::string_view via = field(fields, "via");
    if (!keys::isMatchId(match.id) ||
        (rule != ruleName(Rule::Free) && rule != ruleName(Rule::DoubleThree)) ||
        (via != "queue" && via != "invite")) {
        return std::nullopt;
    }
    // Relies on the check above: by now, whatever is not Free can only be DoubleThree.
    match.rule = rule == ruleName(Rule::Free) ? Rule::Free : Rule::DoubleThree;
    match.origin = via == "queue" ? MatchRecord::Origin::Queue : MatchRecord::Origin::Invitation;
    if (state == "invited") {
        match.state = MatchRecord::State::Invited;
    } else if (state == "cancelled") {
        // "playing" passes the next test without an assignment, so the state stays as MatchRecord
        // initialises it.
        match.state = MatchRecord::State::Cancelled;
    } else if (state != "playing") {
        return std::nullopt;
    }
    // Covers cancelled records as well, which may have been called off before the invited player
    // had a session.
    const bool invited = match.state != MatchRecord::State::Playing;
    std::optional<MatchPlayer> a = playerOf(fields, "a", false);
    std::optional<MatchPlayer> b = playerOf(fields, "b", invited);
    // One player on both sides is refused: heartbeats are counted per player id, so both sides
    // would share one counter.
    if (!a || !b || a->id == b->id) {
        return std::nullopt;
    }
    match.players = {std::move(*a), std::move(*b)};
    return match;
}

// Turns a flat list of name, value, name, value into a map. Of five elements, 0-1 and 2-3 become
// fields and the fifth is dropped; of a repeated name the first value stays.
Fields hashFields(const RedisReply& pairs) {
    Fields fields;
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        fields.emplace(pairs.element(i).text(), pairs.element(i + 1).text());
    }
    return fields;
}

// Tells the two kinds of notice apart by their text: "invite 42" gives an invitation with match id
// "42", a JSON object gives a started match. Anything else gives nullopt and is passed over by the
// reader.
std::optional<Notice> noticeOf(std::string_view text) {
    Notice notice;
    if (text.starts_with(kInvitePrefix)) {
        notice.kind = Notice::Kind::Invitation;
        notice.matchId = std::string(text.substr(kInvitePrefix.size()));
        return keys::isMatchId(notice.matchId) ? std::optional(notice) : std::nullopt;
    }
    Json::Value object;
    if (!json::parse(text, object) || !object.isObject()) {
        return std::nullopt;  // "wake", or not a notice
    }
    Fields fields;
    for (const std::string& name : object.getMemberNames()) {
        fields.emplace(name, json::stringMember(object, name.c_str()));
    }
    std::optional<MatchRecord> match = recordOf(fields);
    // A match notice announces a started match, so one in another state is dropped; open
    // invitations travel by id alone.
    if (!match || match->state != MatchRecord::State::Playing) {
        return std::nullopt;
    }
    notice.match = std::move(*match);
    return notice;
}

bool allOk(const std::vector<RedisReply>& replies) {
    for (const RedisReply& reply : replies) {
        if (!reply.ok()) {
            return false;
        }
    }
    return true;
}

// Builds the commands without sending them, so that callers can join several into one pipeline.
// The push comes first because PEXPIRE has no effect on a list that does not exist yet.
std::vector<Args> tell(std::string_view session, const std::string& notice) {
    const std::string list = keys::notices(session);
    return {{"RPUSH", list, notice}, {"PEXPIRE", list, millis(Matches::kMatchLife)}};
}

}  // namespace

// Both id and session must match, so the same profile signed in under another session is not taken
// for a player of this match.
std::optional<std::size_t> MatchRecord::sideOf(std::string_view playerId,
                                               std::string_view session) const {
    for (std::size_t side = 0; side < players.size(); ++side) {
        if (players[side].id == playerId && players[side].session == session) {
            return side;
        }
    }
    return std::nullopt;
}

// INCR is atomic on the server, so two services asking at once get different numbers. The ids rise
// with time, which lets invite use them as scores that sort by age.
std::optional<std::string> Matches::newMatchId(RedisConnection& redis) {
    const std::optional<int64_t> id = redis.command({"INCR", keys::matchCounter()}).integer();
    if (!id || *id <= 0) {
        return std::nullopt;
    }
    return std::to_string(*id);
}

// Writes the same field names as the invitation's hash, which is what lets noticeOf hand the
// object to recordOf.
std::string Matches::noticeText(const MatchRecord& match) {
    Json::Value notice(Json::objectValue);
    for (const auto& [name, value] : recordFields(match)) {
        notice[name] = value;
    }
    return json::styled(notice);
}

// Tells both sessions, the caller's own included, so each side learns of the start in the same
// way. False means that at least one command failed; the others may still have taken effect.
bool Matches::announce(RedisConnection& redis, const MatchRecord& match) {
    const std::string notice = noticeText(match);
    std::vector<Args> commands = tell(match.players[0].session, notice);
    for (Args& command : tell(match.players[1].session, notice)) {
        commands.push_back(std::move(command));
    }
    return allOk(redis.pipeline(commands));
}

// Stores the record before anything points to it, so a player who reads the inbox or the set at
// once can already look the invitation up.
bool Matches::invite(RedisConnection& redis, const MatchRecord& match) {
    const std::string info = keys::match(match.id, "info");
    const std::string invites = keys::player(match.players[1].id, "invites");
    const std::string inbox = profileInbox(match.players[1].id);
    Args record{"HSET", info};
    for (const auto& [name, value] : recordFields(match)) {
        record.insert(record.end(), {name, value});
    }
    // The set is sorted by match id, oldest first. Ranks 0 to -17 are removed: with 17 invitations
    // that is just the oldest, with 16 or fewer nothing. LTRIM keeps the last 64 inbox entries in
    // the same spirit.
    return allOk(
        redis.pipeline({record,
                        {"PEXPIRE", info, millis(kInvitationLife)},
                        {"ZADD", invites, match.id, match.id},
                        {"ZREMRANGEBYRANK", invites, "0", std::to_string(-kKeptInvitations - 1)},
                        {"PEXPIRE", invites, millis(kInvitationLife)},
                        {"RPUSH", inbox, std::string(kInvitePrefix) + match.id},
                        {"LTRIM", inbox, std::to_string(-kKeptNotices), "-1"},
                        {"PEXPIRE", inbox, millis(kInvitationLife)}}));
}

// Returns the record in whatever state it is, accepted and cancelled ones included, so callers
// must look at the state themselves.
std::optional<MatchRecord> Matches::invitation(RedisConnection& redis, std::string_view matchId) {
    if (!keys::isMatchId(matchId)) {
        return std::nullopt;
    }
    std::optional<MatchRecord> match =
        recordOf(hashFields(redis.command({"HGETALL", keys::match(matchId, "info")})));
    // The id inside the record must agree with the key it was read from, and a match that came
    // from the queue is not an invitation.
    if (!match || match->id != matchId || match->origin != MatchRecord::Origin::Invitation) {
        return std::nullopt;
    }
    return match;
}

// The script checks and changes the state in one step, so of an accept and a cancel arriving
// together one wins and the other sees the result. False can also mean that the match started but
// announcing it failed.
bool Matches::accept(RedisConnection& redis, const MatchRecord& match, std::string_view session) {
    const MatchPlayer& invited = match.players[1];
    const RedisReply reply = redis.run(kAcceptScript, {keys::match(match.id, "info")},
                                       {invited.id, std::string(session), millis(kMatchLife)});
    // Done whatever the script answered: accepted or refused, the invitation leaves the player's
    // list.
    forgetInvitation(redis, invited.id, match.id);
    if (reply.integer().value_or(0) != 1) {
        return false;
    }
    // The caller's record still shows the invited state. The copy repeats what the script wrote,
    // since recordOf refuses a playing match whose second session is empty.
    MatchRecord started = match;
    started.state = MatchRecord::State::Playing;
    started.players[1].session = std::string(session);
    return announce(redis, started);
}

// False means one thing: the invitation was accepted first and the match is on. An expired record,
// another inviter's, or a reply without a number gives true.
bool Matches::cancel(RedisConnection& redis, std::string_view matchId, std::string_view inviter) {
    return redis.run(kCancelScript, {keys::match(matchId, "info")}, {std::string(inviter)})
               .integer()
               .value_or(1) != 0;
}

// Lists open invitations newest first, with one lookup per id, and tidies the set on the way.
std::vector<MatchRecord> Matches::invitations(RedisConnection& redis, std::string_view player) {
    const RedisReply ids = redis.command(
        {"ZREVRANGE", keys::player(player, "invites"), "0", std::to_string(kKeptInvitations - 1)});
    std::vector<MatchRecord> open;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::string id(ids.element(i).text());
        std::optional<MatchRecord> match = invitation(redis, id);
        if (match && match->state == MatchRecord::State::Invited &&
            match->players[1].id == player) {
            open.push_back(std::move(*match));
        } else {
            // The set can outlast what it points to: ids of expired, accepted or cancelled
            // invitations are dropped here. The record itself is left alone.
            forgetInvitation(redis, player, id);
        }
    }
    return open;
}

void Matches::forgetInvitation(RedisConnection& redis, std::string_view player,
                               std::string_view matchId) {
    redis.command({"ZREM", keys::player(player, "invites"), std::string(matchId)});
}

// The body's size is not checked here; readEntries drops a message above kMaxMessageBytes. With
// "~" Redis may keep somewhat more entries than the limit, which makes trimming cheap.
bool Matches::send(RedisConnection& redis, std::string_view matchId, std::size_t to,
                   std::string_view body) {
    return redis
        .command({"XADD", streamOf(matchId, to), "MAXLEN", "~", std::string(kMatchStreamLength),
                  "*", "kind", "msg", "body", std::string(body)})
        .ok();
}

bool Matches::leave(RedisConnection& redis, std::string_view matchId, std::size_t side) {
    auto entry = [&](std::size_t to, const char* kind) -> Args {
        return {"XADD",
                streamOf(matchId, to),
                "MAXLEN",
                "~",
                std::string(kMatchStreamLength),
                "*",
                "kind",
                kind};
    };
    // The opponent gets "out". The "wake" goes to the leaver's own stream to end a read blocked on
    // it, and readEntries passes over it. The side must be 0 or 1 for 1 - side to name the other.
    return allOk(redis.pipeline({entry(1 - side, "out"), entry(side, "wake")}));
}

StreamRead<MatchEntry> Matches::readEntries(RedisConnection& redis, std::string_view matchId,
                                            std::size_t side, std::string_view after,
                                            std::chrono::milliseconds block) {
    Args args{"XREAD", "COUNT", std::to_string(kReadCount)};
    // Redis takes BLOCK 0 as waiting without end, so a zero wait leaves the option out and returns
    // at once.
    if (block.count() > 0) {
        args.insert(args.end(), {"BLOCK", millis(block)});
    }
    // STREAMS must come last in XREAD. Entries come back only with ids greater than after, so the
    // last id read is the right place to go on from.
    args.insert(args.end(), {"STREAMS", streamOf(matchId, side), std::string(after)});
    const RedisReply reply = redis.command(args);
    StreamRead<MatchEntry> read;
    // After a timeout or a failure the caller keeps its place and can repeat the read.
    read.next = std::string(after);
    if (!reply.ok()) {
        read.failed = true;
        return read;
    }
    // Nil when the wait timed out, else [[stream, [[id, [field, value, ...]], ...]]].
    const RedisReply entries = reply.element(0).element(1);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RedisReply entry = entries.element(i);
        // The id becomes the position of the next XREAD, so a malformed one must not get into
        // next.
        if (!keys::isEntryId(entry.element(0).text())) {
            continue;
        }
        // Moves on before the entry is judged. Otherwise a skipped "wake" or oversized message at
        // the end would be read again by each following call.
        read.next = std::string(entry.element(0).text());
        const Fields fields = hashFields(entry.element(1));
        const std::string_view kind = field(fields, "kind");
        MatchEntry item{MatchEntry::Kind::Message, std::string(field(fields, "body"))};
        if (kind == "out") {
            item.kind = MatchEntry::Kind::Out;
        } else if (kind != "msg" || item.body.size() > kMaxMessageBytes) {
            continue;
        }
        read.items.push_back(std::move(item));
    }
    return read;
}

// Raises this player's counter and returns the opponent's. The number alone says little; an
// opponent who is still there shows as a rise between calls.
std::optional<int64_t> Matches::beat(RedisConnection& redis, std::string_view matchId,
                                     std::string_view player, std::string_view opponent) {
    const std::string beats = keys::match(matchId, "beats");
    // The streams get their expiry here, not when written to, so a match without heartbeats from
    // either side fades from the server after kMatchLife.
    const std::vector<RedisReply> replies =
        redis.pipeline({{"HINCRBY", beats, std::string(player), "1"},
                        {"HGET", beats, std::string(opponent)},
                        {"PEXPIRE", beats, millis(kMatchLife)},
                        {"PEXPIRE", streamOf(matchId, 0), millis(kMatchLife)},
                        {"PEXPIRE", streamOf(matchId, 1), millis(kMatchLife)}});
    if (!allOk(replies)) {
        return std::nullopt;
    }
    // Nil means that the opponent has not beaten yet and counts as 0, as distinct from nullopt for
    // a failed round.
    return replies[1].isNil() ? 0 : replies[1].integer().value_or(0);
}

// With a wait, only the session's list is watched; without one, the player's inbox is emptied too.
// Taking removes entries from the server, so the caller must act on what it gets.
StreamRead<Notice> Matches::takeNotices(RedisConnection& redis, std::string_view player,
                                        std::string_view session, std::chrono::milliseconds block) {
    const std::string mine = keys::notices(session);
    std::vector<RedisReply> replies;
    if (block.count() > 0) {
        char seconds[32];
        // BLPOP takes seconds: 100 ms becomes "0.100". Three decimals keep even 1 ms above zero,
        // which would mean waiting without end.
        std::snprintf(seconds, sizeof seconds, "%.3f", static_cast<double>(block.count()) / 1000);
        // A pair of the list's name and the notice, or nil when the wait timed out.
        replies.push_back(redis.command({"BLPOP", mine, seconds}));
    } else {
        replies = redis.pipeline({{"LPOP", mine, std::string(kNoticeCount)},
                                  {"LPOP", profileInbox(player), std::string(kNoticeCount)}});
    }
    StreamRead<Notice> read;
    for (const RedisReply& list : replies) {
        // One failed list marks the whole read as failed, yet notices from the other are still
        // returned, as they are already gone from the server.
        read.failed = read.failed || !list.ok();
        // BLPOP's pair holds the list's name first, which is no notice.
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (std::optional<Notice> notice = noticeOf(list.element(i).text())) {
                read.items.push_back(std::move(*notice));
            }
        }
    }
    return read;
}

// Ends a BLPOP waiting on this session's list. The text is no notice, so takeNotices returns
// without an item for it.
void Matches::wake(RedisConnection& redis, std::string_view session) {
    redis.pipeline(tell(session, "wake"));
}

// Drops notices not yet taken. A later push would create the list again, with its own expiry.
void Matches::forgetSession(RedisConnection& redis, std::string_view session) {
    redis.command({"DEL", keys::notices(session)});
}

}  // namespace gridora::desktop::game_service
