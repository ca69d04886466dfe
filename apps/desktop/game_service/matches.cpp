#include "apps/desktop/game_service/matches.h"

#include <map>

#include "apps/desktop/game_service/profile.h"
#include "apps/desktop/game_service/service_keys.h"

namespace gridora::desktop::game_service {

namespace {

using Args = RedisConnection::Args;
using Fields = std::map<std::string, std::string, std::less<>>;

// Streams keep about this many entries: far more than a match sends between two reads of a
// reader that is not stuck, few enough to bound a match's memory.
constexpr std::string_view kMatchStreamLength = "4096";
constexpr std::string_view kInboxLength = "64";
constexpr std::size_t kReadCount = 64;
constexpr int kKeptInvitations = 16;

template <class Duration>
std::string millis(Duration duration) {
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
}

// KEYS: the match record. ARGV: the invited player, its session, the match's life in ms.
const RedisScript kAcceptScript(R"lua(
if redis.call('HGET', KEYS[1], 'state') ~= 'invited' then return 0 end
if redis.call('HGET', KEYS[1], 'b') ~= ARGV[1] then return 0 end
redis.call('HSET', KEYS[1], 'state', 'playing', 'bs', ARGV[2])
redis.call('PEXPIRE', KEYS[1], ARGV[3])
return 1
)lua");

// KEYS: the match record. ARGV: the inviter. 0 when the invitation was accepted first.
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

Fields fieldsOf(const RedisReply& pairs) {
    Fields fields;
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        fields.emplace(pairs.element(i).text(), pairs.element(i + 1).text());
    }
    return fields;
}

std::string_view field(const Fields& fields, std::string_view name) {
    const auto it = fields.find(name);
    return it != fields.end() ? std::string_view(it->second) : std::string_view();
}

Args recordFields(const MatchRecord& match) {
    const MatchPlayer& a = match.players[0];
    const MatchPlayer& b = match.players[1];
    return {"HSET",  keys::match(match.id, "info"),
            "rule",  std::string(ruleName(match.rule)),
            "state", std::string(stateName(match.state)),
            "via",   match.origin == MatchRecord::Origin::Queue ? "queue" : "invite",
            "a",     a.id,
            "an",    a.name,
            "as",    a.session,
            "b",     b.id,
            "bn",    b.name,
            "bs",    b.session};
}

Args noticeOf(const MatchPlayer& player, std::string_view matchId) {
    return {"XADD",
            keys::player(player.id, "inbox"),
            "MAXLEN",
            "~",
            std::string(kInboxLength),
            "*",
            "kind",
            "match",
            "mid",
            std::string(matchId),
            "session",
            player.session};
}

bool allOk(const std::vector<RedisReply>& replies) {
    for (const RedisReply& reply : replies) {
        if (!reply.ok()) {
            return false;
        }
    }
    return true;
}

bool sendNotices(RedisConnection& redis, const MatchRecord& match) {
    return allOk(redis.pipeline(
        {noticeOf(match.players[0], match.id), noticeOf(match.players[1], match.id)}));
}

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

// The entries of the one stream an XREAD asked for, as (id, fields) pairs.
template <class Item, class Convert>
StreamRead<Item> entriesOf(const RedisReply& reply, std::string_view after, Convert convert) {
    StreamRead<Item> read;
    read.next = std::string(after);
    if (!reply.ok()) {
        read.failed = true;
        return read;
    }
    const RedisReply entries = reply.element(0).element(1);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const RedisReply entry = entries.element(i);
        const std::string_view id = entry.element(0).text();
        if (!keys::isEntryId(id)) {
            continue;
        }
        read.next = std::string(id);
        if (std::optional<Item> item = convert(read.next, fieldsOf(entry.element(1)))) {
            read.items.push_back(std::move(*item));
        }
    }
    return read;
}

RedisReply readStream(RedisConnection& redis, const std::string& key, std::string_view after,
                      std::chrono::milliseconds block) {
    Args args{"XREAD", "COUNT", std::to_string(kReadCount)};
    if (block.count() > 0) {
        args.insert(args.end(), {"BLOCK", millis(block)});
    }
    args.insert(args.end(), {"STREAMS", key, std::string(after)});
    return redis.command(args);
}

}  // namespace

std::optional<std::size_t> MatchRecord::sideOf(std::string_view playerId,
                                               std::string_view session) const {
    for (std::size_t side = 0; side < players.size(); ++side) {
        if (players[side].id == playerId && players[side].session == session) {
            return side;
        }
    }
    return std::nullopt;
}

std::optional<std::string> Matches::newMatchId(RedisConnection& redis) {
    const std::optional<int64_t> id = redis.command({"INCR", keys::matchCounter()}).integer();
    if (!id || *id <= 0) {
        return std::nullopt;
    }
    return std::to_string(*id);
}

bool Matches::start(RedisConnection& redis, const MatchRecord& match) {
    const std::string info = keys::match(match.id, "info");
    return allOk(redis.pipeline({recordFields(match), {"PEXPIRE", info, millis(kMatchLife)}})) &&
           sendNotices(redis, match);
}

std::optional<MatchRecord> Matches::read(RedisConnection& redis, std::string_view matchId) {
    if (!keys::isMatchId(matchId)) {
        return std::nullopt;
    }
    const Fields fields = fieldsOf(redis.command({"HGETALL", keys::match(matchId, "info")}));
    MatchRecord match;
    match.id = std::string(matchId);
    const std::string_view rule = field(fields, "rule");
    const std::string_view state = field(fields, "state");
    if (rule != ruleName(Rule::Free) && rule != ruleName(Rule::DoubleThree)) {
        return std::nullopt;
    }
    match.rule = rule == ruleName(Rule::Free) ? Rule::Free : Rule::DoubleThree;
    if (state == "invited") {
        match.state = MatchRecord::State::Invited;
    } else if (state == "cancelled") {
        match.state = MatchRecord::State::Cancelled;
    } else if (state != "playing") {
        return std::nullopt;
    }
    const std::string_view via = field(fields, "via");
    if (via != "queue" && via != "invite") {
        return std::nullopt;
    }
    match.origin = via == "queue" ? MatchRecord::Origin::Queue : MatchRecord::Origin::Invitation;
    const bool invited = match.state != MatchRecord::State::Playing;
    std::optional<MatchPlayer> a = playerOf(fields, "a", false);
    std::optional<MatchPlayer> b = playerOf(fields, "b", invited);
    if (!a || !b || a->id == b->id) {
        return std::nullopt;
    }
    match.players = {std::move(*a), std::move(*b)};
    return match;
}

bool Matches::invite(RedisConnection& redis, const MatchRecord& match) {
    const std::string info = keys::match(match.id, "info");
    const std::string invites = keys::player(match.players[1].id, "invites");
    return allOk(
        redis.pipeline({recordFields(match),
                        {"PEXPIRE", info, millis(kInvitationLife)},
                        {"ZADD", invites, match.id, match.id},
                        {"ZREMRANGEBYRANK", invites, "0", std::to_string(-kKeptInvitations - 1)},
                        {"PEXPIRE", invites, millis(kInvitationLife)},
                        {"XADD", keys::player(match.players[1].id, "inbox"), "MAXLEN", "~",
                         std::string(kInboxLength), "*", "kind", "invite", "mid", match.id}}));
}

bool Matches::accept(RedisConnection& redis, const MatchRecord& match, std::string_view session) {
    const MatchPlayer& invited = match.players[1];
    const RedisReply reply = redis.run(kAcceptScript, {keys::match(match.id, "info")},
                                       {invited.id, std::string(session), millis(kMatchLife)});
    forgetInvitation(redis, invited.id, match.id);
    if (reply.integer().value_or(0) != 1) {
        return false;
    }
    MatchRecord started = match;
    started.state = MatchRecord::State::Playing;
    started.players[1].session = std::string(session);
    return sendNotices(redis, started);
}

bool Matches::cancel(RedisConnection& redis, std::string_view matchId, std::string_view inviter) {
    return redis.run(kCancelScript, {keys::match(matchId, "info")}, {std::string(inviter)})
               .integer()
               .value_or(1) != 0;
}

std::vector<MatchRecord> Matches::invitations(RedisConnection& redis, std::string_view player) {
    const RedisReply ids = redis.command(
        {"ZREVRANGE", keys::player(player, "invites"), "0", std::to_string(kKeptInvitations - 1)});
    std::vector<MatchRecord> open;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::string id(ids.element(i).text());
        std::optional<MatchRecord> match = read(redis, id);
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

bool Matches::send(RedisConnection& redis, std::string_view matchId, std::string_view from,
                   std::string_view body) {
    return redis
        .command({"XADD", keys::match(matchId, "stream"), "MAXLEN", "~",
                  std::string(kMatchStreamLength), "*", "from", std::string(from), "kind", "msg",
                  "body", std::string(body)})
        .ok();
}

bool Matches::leave(RedisConnection& redis, std::string_view matchId, std::string_view from) {
    return redis
        .command({"XADD", keys::match(matchId, "stream"), "MAXLEN", "~",
                  std::string(kMatchStreamLength), "*", "from", std::string(from), "kind", "out"})
        .ok();
}

StreamRead<MatchEntry> Matches::readEntries(RedisConnection& redis, std::string_view matchId,
                                            std::string_view after,
                                            std::chrono::milliseconds block) {
    const RedisReply reply = readStream(redis, keys::match(matchId, "stream"), after, block);
    return entriesOf<MatchEntry>(
        reply, after, [](const std::string& id, const Fields& fields) -> std::optional<MatchEntry> {
            MatchEntry entry;
            entry.id = id;
            entry.from = std::string(field(fields, "from"));
            const std::string_view kind = field(fields, "kind");
            entry.body = std::string(field(fields, "body"));
            if (!keys::isToken(entry.from) || entry.body.size() > kMaxMessageBytes) {
                return std::nullopt;
            }
            if (kind == "out") {
                entry.kind = MatchEntry::Kind::Out;
            } else if (kind != "msg") {
                return std::nullopt;
            }
            return entry;
        });
}

std::optional<int64_t> Matches::beat(RedisConnection& redis, std::string_view matchId,
                                     std::string_view player, std::string_view opponent) {
    const std::string info = keys::match(matchId, "info");
    const std::vector<RedisReply> replies =
        redis.pipeline({{"HINCRBY", info, "hb:" + std::string(player), "1"},
                        {"HGET", info, "hb:" + std::string(opponent)},
                        {"PEXPIRE", info, millis(kMatchLife)},
                        {"PEXPIRE", keys::match(matchId, "stream"), millis(kMatchLife)}});
    if (!allOk(replies)) {
        return std::nullopt;
    }
    return replies[1].isNil() ? 0 : replies[1].integer().value_or(0);
}

std::optional<std::string> Matches::inboxEnd(RedisConnection& redis, std::string_view player) {
    const RedisReply last =
        redis.command({"XREVRANGE", keys::player(player, "inbox"), "+", "-", "COUNT", "1"});
    if (!last.ok()) {
        return std::nullopt;
    }
    const std::string_view id = last.element(0).element(0).text();
    return keys::isEntryId(id) ? std::string(id) : std::string("0-0");
}

StreamRead<Notice> Matches::readInbox(RedisConnection& redis, std::string_view player,
                                      std::string_view after, std::chrono::milliseconds block) {
    const RedisReply reply = readStream(redis, keys::player(player, "inbox"), after, block);
    return entriesOf<Notice>(reply, after,
                             [](const std::string&, const Fields& fields) -> std::optional<Notice> {
                                 Notice notice;
                                 const std::string_view kind = field(fields, "kind");
                                 notice.matchId = std::string(field(fields, "mid"));
                                 notice.session = std::string(field(fields, "session"));
                                 if (!keys::isMatchId(notice.matchId)) {
                                     return std::nullopt;
                                 }
                                 if (kind == "invite") {
                                     notice.kind = Notice::Kind::Invitation;
                                 } else if (kind != "match" || !keys::isToken(notice.session)) {
                                     return std::nullopt;
                                 }
                                 return notice;
                             });
}

void Matches::wake(RedisConnection& redis, std::string_view player) {
    redis.command({"XADD", keys::player(player, "inbox"), "MAXLEN", "~", std::string(kInboxLength),
                   "*", "kind", "wake"});
}

}  // namespace gridora::desktop::game_service
