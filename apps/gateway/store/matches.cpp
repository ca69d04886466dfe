/*
 * Keeps matches, invitations and the traffic between two opponents in Redis, so that players on
 * different gateways can meet. What must not be lost goes into a list or stream that the receiver
 * reads; a published push to the receiver's gateway only makes it arrive sooner. An invitation is
 * a hash that scripts move from invited to playing or cancelled, and a started match is announced
 * to both sessions. Each side then joins, which records its whereabouts, and from there messages
 * go through one stream per receiving side.
 */
#include "apps/gateway/store/matches.h"

#include <map>

#include "apps/gateway/store/player_names.h"
#include "apps/gateway/store/pushes.h"
#include "apps/gateway/store/service_keys.h"
#include "gridora/util/json_text.h"

namespace gridora::gateway {

namespace {

using Args = RedisConnection::Args;
using Fields = std::map<std::string, std::string, std::less<>>;

// A player's stream keeps about this many entries: far more than arrive between two reads of
// a reader that is not stuck (one that is, is lost to the heartbeat first), few enough to
// bound a match's memory.
constexpr std::string_view kMatchStreamLength = "512";
// Invitations to a player who does not read them are capped: only the last few are kept.
constexpr int kKeptNotices = 64;
// Applies to each of the two lists takeNotices() reads, so one call returns at most 32 notices.
constexpr std::string_view kNoticeCount = "16";
constexpr std::size_t kReadCount = 64;
constexpr int kKeptInvitations = 16;
constexpr std::string_view kInvitePrefix = "invite ";

// side is the reader's: side 0 reads "to:a", which side 1 fills.
std::string streamOf(std::string_view matchId, std::size_t side) {
    return keys::match(matchId, side == 0 ? "to:a" : "to:b");
}

// Belongs to the player and not to a session, as the invited player's session is not known before
// accept().
std::string profileInbox(std::string_view player) {
    return keys::player(player, "inbox");
}

std::string_view sideName(std::size_t side) {
    return side == 0 ? "a" : "b";
}

// KEYS: the receiver's stream, the match's whereabouts. ARGV: the receiver's side, the entry's
// kind ("msg" or "out"), its body, the stream's length, the match id, the push channels'
// prefix, the sender's field of its last command and that command's number (none: 0). The
// entry's id, pushed with it to the receiver's gateway.
const RedisScript kRelayScript(R"lua(
local id = redis.call('XADD', KEYS[1], 'MAXLEN', '~', ARGV[4], '*', 'kind', ARGV[2], 'body', ARGV[3])
if ARGV[8] ~= '0' then redis.call('HSET', KEYS[2], ARGV[7], ARGV[8]) end
local at = redis.call('HGET', KEYS[2], ARGV[1])
if at then
  local gateway, player, session = string.match(at, '^(%x+) (%x+) (%x+)$')
  if gateway then
    local push = 'o ' .. player .. ' ' .. session .. ' ' .. ARGV[5]
    if ARGV[2] == 'msg' then
      push = 'm ' .. player .. ' ' .. session .. ' ' .. ARGV[5] .. ' ' .. id .. ' ' .. ARGV[3]
    end
    redis.call('PUBLISH', ARGV[6] .. gateway, push)
  end
end
return id
)lua");

std::string pushPrefix() {
    return keys::pushChannel("");
}

std::string seqField(std::size_t side) {
    return "seq:" + std::string(sideName(side));
}

// to is the receiver's side, so 1 - to is the sender's: with to = 0 the entry goes into "to:a" and
// seq is kept under "seq:b". The order of keys and arguments must follow KEYS and ARGV in
// kRelayScript.
RedisConnection::ScriptCall relayCall(std::string_view matchId, std::size_t to,
                                      std::string_view kind, std::string_view body, uint64_t seq) {
    return {{streamOf(matchId, to), keys::match(matchId, "at")},
            {std::string(sideName(to)), std::string(kind), std::string(body),
             std::string(kMatchStreamLength), std::string(matchId), pushPrefix(), seqField(1 - to),
             std::to_string(seq)}};
}

RedisConnection::Args publish(const Whereabouts& held, const Push& push) {
    return {"PUBLISH", keys::pushChannel(held.gateway), pushText(push)};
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

std::string_view field(const Fields& fields, std::string_view name) {
    const auto it = fields.find(name);
    return it != fields.end() ? std::string_view(it->second) : std::string_view();
}

// A record's fields: the invitation's hash and a match notice's object use the same names.
Fields recordFields(const MatchRecord& match) {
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

// side is also the prefix of the field names: for "b" they are "b", "bn" and "bs". With invited
// set the session may be empty, since accept() is what fills it in; one that is present must still
// be well formed.
std::optional<MatchPlayer> playerOf(const Fields& fields, std::string_view side, bool invited) {
    MatchPlayer player;
    player.id = std::string(field(fields, side));
    player.name = cleanPlayerName(field(fields, std::string(side) + "n"));
    player.session = std::string(field(fields, std::string(side) + "s"));
    const bool sessionOk = keys::isToken(player.session) || (invited && player.session.empty());
    if (!keys::isToken(player.id) || !sessionOk) {
        return std::nullopt;
    }
    return player;
}

// Gives a record only when its fields fit together, so callers need not tell a missing hash from a
// damaged one: an expired key yields no fields, and the empty id is refused at once.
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
    match.rule = rule == ruleName(Rule::Free) ? Rule::Free : Rule::DoubleThree;
    match.origin = via == "queue" ? MatchRecord::Origin::Queue : MatchRecord::Origin::Invitation;
    if (state == "invited") {
        match.state = MatchRecord::State::Invited;
    } else if (state == "cancelled") {
        match.state = MatchRecord::State::Cancelled;
    } else if (state != "playing") {
        return std::nullopt;
    }
    // Only side b may lack a session, and only while the match is not being played: the inviter's
    // is known from the start, and cancelling an invitation leaves b's empty.
    const bool invited = match.state != MatchRecord::State::Playing;
    std::optional<MatchPlayer> a = playerOf(fields, "a", false);
    std::optional<MatchPlayer> b = playerOf(fields, "b", invited);
    if (!a || !b || a->id == b->id) {
        return std::nullopt;
    }
    match.players = {std::move(*a), std::move(*b)};
    return match;
}

// Redis lists the fields of a hash, and those of a stream entry, as name, value, name, value. The
// bound i + 1 < size drops a last name that has no value.
Fields hashFields(const RedisReply& pairs) {
    Fields fields;
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        fields.emplace(pairs.element(i).text(), pairs.element(i + 1).text());
    }
    return fields;
}

// The prefix tells the two forms apart: "invite 42" carries just an id, whose record is to be
// looked up, while anything else must be the JSON that noticeText() writes. A match notice in
// another state than playing is dropped, so announce() needs a record already marked as playing.
std::optional<Notice> noticeOf(std::string_view text) {
    Notice notice;
    if (text.starts_with(kInvitePrefix)) {
        notice.kind = Notice::Kind::Invitation;
        notice.matchId = std::string(text.substr(kInvitePrefix.size()));
        return keys::isMatchId(notice.matchId) ? std::optional(notice) : std::nullopt;
    }
    std::optional<MatchRecord> match = Matches::recordOfNotice(text);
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

// The two commands belong together: RPUSH alone would create a list without an expiry, which would
// stay behind if its session never came back for it.
std::vector<Args> tell(std::string_view session, const std::string& notice) {
    const std::string list = keys::notices(session);
    return {{"RPUSH", list, notice}, {"PEXPIRE", list, millis(Matches::kMatchLife)}};
}

}  // namespace

std::optional<std::size_t> MatchRecord::sideOf(std::string_view playerId,
                                               std::string_view session) const {
    // Player and session must both match, so another session of the same player has no side in
    // this match.
    for (std::size_t side = 0; side < players.size(); ++side) {
        if (players[side].id == playerId && players[side].session == session) {
            return side;
        }
    }
    return std::nullopt;
}

std::optional<std::string> Matches::newMatchId(RedisConnection& redis) {
    // INCR is atomic, so gateways asking at the same moment get different ids. The ids also grow,
    // which invite() relies on when it uses them as scores.
    const std::optional<int64_t> id = redis.command({"INCR", keys::matchCounter()}).integer();
    if (!id || *id <= 0) {
        return std::nullopt;
    }
    return std::to_string(*id);
}

std::string Matches::noticeText(const MatchRecord& match) {
    Json::Value notice(Json::objectValue);
    for (const auto& [name, value] : recordFields(match)) {
        notice[name] = value;
    }
    return json::styled(notice);
}

// Reads back what noticeText() writes. All members go through the same checks as an invitation's
// hash, since both end in recordOf().
std::optional<MatchRecord> Matches::recordOfNotice(std::string_view text) {
    Json::Value object;
    if (!json::parse(text, object) || !object.isObject()) {
        return std::nullopt;
    }
    Fields fields;
    for (const std::string& name : object.getMemberNames()) {
        fields.emplace(name, json::stringMember(object, name.c_str()));
    }
    return recordOf(fields);
}

// Stores the notice in the list of each player's session, where it waits even if no push gets
// through, and adds a push for a player whose whereabouts are given. The result is false when any
// one of the commands failed, though others may have taken effect.
bool Matches::announce(RedisConnection& redis, const MatchRecord& match,
                       const std::array<std::optional<Whereabouts>, 2>& held) {
    const std::string notice = noticeText(match);
    std::vector<Args> commands;
    for (std::size_t side = 0; side < 2; ++side) {
        const MatchPlayer& player = match.players[side];
        for (Args& command : tell(player.session, notice)) {
            commands.push_back(std::move(command));
        }
        // Someone now present under another session gets no push; the notice stays in the list of
        // the session the match was made for.
        if (held[side] && held[side]->session == player.session) {
            commands.push_back(publish(
                *held[side], {Push::Kind::Notice, player.id, player.session, {}, {}, notice}));
        }
    }
    return allOk(redis.pipeline(commands));
}

bool Matches::invite(RedisConnection& redis, const MatchRecord& match,
                     const std::optional<Whereabouts>& invited) {
    const std::string info = keys::match(match.id, "info");
    const std::string invites = keys::player(match.players[1].id, "invites");
    const std::string inbox = profileInbox(match.players[1].id);
    Args record{"HSET", info};
    for (const auto& [name, value] : recordFields(match)) {
        record.insert(record.end(), {name, value});
    }
    // The record is written before the index and the inbox name it, so a reader who finds the id
    // can find the record too. Scores are match ids, so ranks run from oldest to newest: with 17
    // invitations, ranks 0 to -17 cover just the oldest, and with 16 or fewer the range is empty.
    // LTRIM from -64 to -1 likewise keeps the newest 64 inbox entries.
    std::vector<Args> commands{
        record,
        {"PEXPIRE", info, millis(kInvitationLife)},
        {"ZADD", invites, match.id, match.id},
        {"ZREMRANGEBYRANK", invites, "0", std::to_string(-kKeptInvitations - 1)},
        {"PEXPIRE", invites, millis(kInvitationLife)},
        {"RPUSH", inbox, std::string(kInvitePrefix) + match.id},
        {"LTRIM", inbox, std::to_string(-kKeptNotices), "-1"},
        {"PEXPIRE", inbox, millis(kInvitationLife)}};
    // The push names neither session nor match; the id is found in the inbox filled above.
    if (invited) {
        commands.push_back(
            publish(*invited, {Push::Kind::Invitation, match.players[1].id, {}, {}, {}, {}}));
    }
    return allOk(redis.pipeline(commands));
}

// Returns the record in whatever state it is, accepted and cancelled ones included, so callers
// that need an open invitation must check the state themselves.
std::optional<MatchRecord> Matches::invitation(RedisConnection& redis, std::string_view matchId) {
    if (!keys::isMatchId(matchId)) {
        return std::nullopt;
    }
    std::optional<MatchRecord> match =
        recordOf(hashFields(redis.command({"HGETALL", keys::match(matchId, "info")})));
    if (!match || match->id != matchId || match->origin != MatchRecord::Origin::Invitation) {
        return std::nullopt;
    }
    return match;
}

bool Matches::accept(RedisConnection& redis, const MatchRecord& match, std::string_view session,
                     std::string_view gateway) {
    const MatchPlayer& invited = match.players[1];
    // The script checks and changes the state in one atomic step, and kCancelScript does the same,
    // so when an acceptance and a cancellation meet, only the first to run takes effect. It also
    // extends the record's life from an invitation's to a match's.
    const RedisReply reply = redis.run(kAcceptScript, {keys::match(match.id, "info")},
                                       {invited.id, std::string(session), millis(kMatchLife)});
    // Done whatever the script answered, so that an invitation that was withdrawn or has expired
    // leaves the player's list as well.
    forgetInvitation(redis, invited.id, match.id);
    if (reply.integer().value_or(0) != 1) {
        return false;
    }
    // match was read before the script ran, so it may still say invited and lack the second
    // session. Both are brought up to date here, because the notice is built from this copy and
    // noticeOf() drops one that is not playing.
    MatchRecord started = match;
    started.state = MatchRecord::State::Playing;
    started.players[1].session = std::string(session);
    // The inviter's whereabouts are looked up now, as it may have moved since inviting; the
    // accepting player's are known from the arguments.
    return announce(redis, started,
                    {Presences::of(redis, match.players[0].id),
                     Whereabouts{std::string(gateway), std::string(session)}});
}

// False only for the script's 0, which means the match is already being played. An invitation that
// has expired, is already cancelled or belongs to another inviter gives true without a change, and
// so does a reply that holds no number.
bool Matches::cancel(RedisConnection& redis, std::string_view matchId, std::string_view inviter) {
    return redis.run(kCancelScript, {keys::match(matchId, "info")}, {std::string(inviter)})
               .integer()
               .value_or(1) != 0;
}

// Newest first, as the highest scores are the latest ids. Each new invitation renews the life of
// the whole index, so older ids can outlast their records; every id is therefore checked against
// its record, and one that is no longer open to this player is removed along the way.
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
            forgetInvitation(redis, player, id);
        }
    }
    return open;
}

void Matches::forgetInvitation(RedisConnection& redis, std::string_view player,
                               std::string_view matchId) {
    redis.command({"ZREM", keys::player(player, "invites"), std::string(matchId)});
}

// Records where side is now connected and renews the life of that entry and of the side's stream,
// without reading the stream. Returns the number of the last command this side sent, as
// kRelayScript stored it with the message, or 0 when there is none; no value means that one of the
// commands failed.
std::optional<uint64_t> Matches::locate(RedisConnection& redis, std::string_view matchId,
                                        std::size_t side, const MatchPlayer& player,
                                        std::string_view gateway) {
    const std::string at = keys::match(matchId, "at");
    const std::vector<RedisReply> replies =
        redis.pipeline({{"HSET", at, std::string(sideName(side)),
                         std::string(gateway) + " " + player.id + " " + player.session},
                        {"PEXPIRE", at, millis(kMatchLife)},
                        {"PEXPIRE", streamOf(matchId, side), millis(kMatchLife)},
                        {"HGET", at, seqField(side)}});
    if (!allOk(replies)) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(std::max<int64_t>(0, replies[3].integer().value_or(0)));
}

StreamRead<MatchEntry> Matches::join(RedisConnection& redis, const MatchRecord& match,
                                     std::size_t side, std::string_view gateway,
                                     std::string_view notice) {
    const MatchPlayer& player = match.players[side];
    const std::string at = keys::match(match.id, "at");
    // The whereabouts must be set before the stream is read. An entry added earlier is then found
    // by the read, and one added later is pushed to this gateway; in the reverse order, one
    // arriving in between would be neither read nor pushed. An entry that falls between the two
    // commands can come both ways, under the same id.
    std::vector<Args> commands{
        {"HSET", at, std::string(sideName(side)),
         std::string(gateway) + " " + player.id + " " + player.session},
        {"PEXPIRE", at, millis(kMatchLife)},
        {"XREAD", "COUNT", std::to_string(kReadCount), "STREAMS", streamOf(match.id, side), "0-0"}};
    // LREM compares whole elements, so notice must be the exact text that announce() stored. It is
    // removed only here, after the whereabouts are set, and not when it is pushed.
    if (!notice.empty()) {
        commands.push_back({"LREM", keys::notices(player.session), "1", std::string(notice)});
    }
    const std::vector<RedisReply> replies = redis.pipeline(commands);
    // Only the whereabouts are checked here, since without them no pushes would come; entriesOf()
    // marks a failed read itself.
    if (!replies[0].ok() || !replies[1].ok()) {
        StreamRead<MatchEntry> failed;
        failed.failed = true;
        return failed;
    }
    return entriesOf(replies[2], "0-0");
}

bool Matches::send(RedisConnection& redis, std::string_view matchId, std::size_t to,
                   std::string_view body, uint64_t seq) {
    return sendAll(redis, {{std::string(matchId), to, std::string(body), seq}}).front();
}

// Relays all messages through one runAll() call. The results stand in the order of sends, each
// telling whether that message reached its receiver's stream, not whether the receiver has read
// it.
std::vector<bool> Matches::sendAll(RedisConnection& redis, const std::vector<Sending>& sends) {
    std::vector<RedisConnection::ScriptCall> calls;
    calls.reserve(sends.size());
    for (const Sending& sending : sends) {
        calls.push_back(relayCall(sending.matchId, sending.to, "msg", sending.body, sending.seq));
    }
    const std::vector<RedisReply> replies = redis.runAll(kRelayScript, calls);
    std::vector<bool> sent;
    sent.reserve(replies.size());
    for (const RedisReply& reply : replies) {
        sent.push_back(reply.ok());
    }
    return sent;
}

bool Matches::leave(RedisConnection& redis, std::string_view matchId, std::size_t side) {
    // The entry goes to the opponent, side 1 - side. Number 0 makes the script leave the stored
    // command number as it is, because leaving is not a numbered command.
    const RedisConnection::ScriptCall call = relayCall(matchId, 1 - side, "out", "", 0);
    return redis.run(kRelayScript, call.keys, call.args).ok();
}

// XREAD returns entries with ids greater than after, at most 64 at a time. Passing the next of one
// read as the after of the following one goes on where it stopped; "0-0" starts at the oldest
// entry still kept.
StreamRead<MatchEntry> Matches::readEntries(RedisConnection& redis, std::string_view matchId,
                                            std::size_t side, std::string_view after) {
    return entriesOf(redis.command({"XREAD", "COUNT", std::to_string(kReadCount), "STREAMS",
                                    streamOf(matchId, side), std::string(after)}),
                     after);
}

StreamRead<MatchEntry> Matches::entriesOf(const RedisReply& reply, std::string_view after) {
    StreamRead<MatchEntry> read;
    // Starts at after, so a read that failed or found nothing leaves the reader's position
    // unchanged.
    read.next = std::string(after);
    if (!reply.ok()) {
        read.failed = true;
        return read;
    }
    // Nil when the wait timed out, else [[stream, [[id, [field, value, ...]], ...]]].
    const RedisReply entries = reply.element(0).element(1);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RedisReply entry = entries.element(i);
        if (!keys::isEntryId(entry.element(0).text())) {
            continue;
        }
        // Moves on before the entry is judged, so that one skipped below is not read again and
        // again. After "5-0", a good "6-0" and a "7-0" of unknown kind give one item and "7-0" as
        // next.
        read.next = std::string(entry.element(0).text());
        const Fields fields = hashFields(entry.element(1));
        const std::string_view kind = field(fields, "kind");
        MatchEntry item{MatchEntry::Kind::Message, read.next, std::string(field(fields, "body"))};
        if (kind == "out") {
            item.kind = MatchEntry::Kind::Out;
        } else if (kind != "msg" || item.body.size() > kMaxMessageBytes) {
            continue;
        }
        read.items.push_back(std::move(item));
    }
    return read;
}

// LPOP removes what it returns, so a notice handed out here is no longer in Redis and the caller
// has the only copy; text that noticeOf() cannot read is gone as well. When one list fails, failed
// is set but items still holds what the other gave.
StreamRead<Notice> Matches::takeNotices(RedisConnection& redis, std::string_view player,
                                        std::string_view session) {
    const std::vector<RedisReply> replies =
        redis.pipeline({{"LPOP", keys::notices(session), std::string(kNoticeCount)},
                        {"LPOP", profileInbox(player), std::string(kNoticeCount)}});
    StreamRead<Notice> read;
    for (const RedisReply& list : replies) {
        read.failed = read.failed || !list.ok();
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (std::optional<Notice> notice = noticeOf(list.element(i).text())) {
                read.items.push_back(std::move(*notice));
            }
        }
    }
    return read;
}

// Drops only the list of this session. The inbox stays, as it belongs to the player and may be
// read from another session.
void Matches::forgetSession(RedisConnection& redis, std::string_view session) {
    redis.command({"DEL", keys::notices(session)});
}

}  // namespace gridora::gateway
