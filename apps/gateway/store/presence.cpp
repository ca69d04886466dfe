/*
 * Stores in Redis, one key per player, which session is signed in and which gateway holds it. A
 * sign-in overwrites the key and tells the former gateway through its push channel; renewing
 * extends the key's life, and ending deletes it. No state is kept here: each call goes through the
 * connection it is given. Both scripts compare the stored value with the caller's whole text, so
 * what text() writes must stay the same for as long as a session lives.
 */
#include "apps/gateway/store/presence.h"

#include "apps/gateway/store/pushes.h"
#include "apps/gateway/store/service_keys.h"

namespace gridora::gateway {

namespace {

std::string keyOf(std::string_view player) {
    return keys::player(player, "session");
}

// KEYS: the presence. ARGV: the whereabouts, the life in ms. Another session's is left alone.
const RedisScript kRenewScript(R"lua(
local held = redis.call('GET', KEYS[1])
if held and held ~= ARGV[1] then return 0 end
redis.call('SET', KEYS[1], ARGV[1], 'PX', ARGV[2])
return 1
)lua");

// KEYS: the presence. ARGV: the whereabouts.
const RedisScript kEndScript(R"lua(
if redis.call('GET', KEYS[1]) == ARGV[1] then redis.call('DEL', KEYS[1]) end
return 1
)lua");

}  // namespace

std::optional<Whereabouts> Presences::parse(std::string_view text) {
    const auto space = text.find(' ');
    // A missing key and a failed command both arrive as empty text, which has no space, so both
    // end here as none.
    if (space == std::string_view::npos) {
        return std::nullopt;
    }
    // Whereabouts declares gateway before session, while the text has the session first; hence the
    // part after the space comes first here.
    Whereabouts held{std::string(text.substr(space + 1)), std::string(text.substr(0, space))};
    if (!keys::isToken(held.session) || !keys::isGatewayId(held.gateway)) {
        return std::nullopt;
    }
    return held;
}

std::string Presences::text(const Whereabouts& held) {
    return held.session + " " + held.gateway;
}

std::optional<Whereabouts> Presences::of(RedisConnection& redis, std::string_view player) {
    return parse(redis.command({"GET", keyOf(player)}).text());
}

std::vector<std::optional<Whereabouts>> Presences::ofAll(RedisConnection& redis,
                                                         const std::vector<std::string>& players) {
    std::vector<RedisConnection::Args> commands;
    commands.reserve(players.size());
    for (const std::string& player : players) {
        commands.push_back({"GET", keyOf(player)});
    }
    std::vector<std::optional<Whereabouts>> held;
    held.reserve(players.size());
    // The pipeline answers one reply for each command even when the connection fails, so the
    // result lines up with players, and a failure reads as none.
    for (const RedisReply& reply : redis.pipeline(commands)) {
        held.push_back(parse(reply.text()));
    }
    return held;
}

std::optional<Whereabouts> Presences::take(RedisConnection& redis, const Presence& presence,
                                           std::chrono::milliseconds life) {
    // SET with GET stores the new value and returns the old one in a single step. Of two sign-ins
    // that race, the later one is therefore certain to see the earlier and can tell its gateway.
    const RedisReply before = redis.command(
        {"SET", keyOf(presence.player), text(presence.held), "PX", millis(life), "GET"});
    std::optional<Whereabouts> previous = parse(before.text());
    // A session that takes its own player again, even through another gateway, has displaced
    // nobody, so nothing is pushed.
    if (!previous || previous->session == presence.held.session) {
        return std::nullopt;
    }
    // The push names the former session, not the new one, since that is the one its gateway has to
    // end.
    redis.command(
        {"PUBLISH", keys::pushChannel(previous->gateway),
         pushText({Push::Kind::TakenOver, presence.player, previous->session, {}, {}, {}})});
    return previous;
}

std::vector<bool> Presences::renewAll(RedisConnection& redis, const std::vector<Presence>& held,
                                      std::chrono::milliseconds life) {
    // One command a presence: a sign-in elsewhere is pushed to its gateway, so a renewal need
    // not look whose a presence is; only one that lapsed is taken back, and looked at then.
    std::vector<RedisConnection::Args> expiries;
    expiries.reserve(held.size());
    for (const Presence& presence : held) {
        expiries.push_back({"PEXPIRE", keyOf(presence.player), millis(life)});
    }
    const std::vector<RedisReply> replies = redis.pipeline(expiries);
    // Each presence counts as renewed unless the script answers 0 for it; a failed command leaves
    // it true.
    std::vector<bool> renewed(held.size(), true);
    std::vector<RedisConnection::ScriptCall> lapsed;
    std::vector<std::size_t> lapsedAt;
    for (std::size_t i = 0; i < held.size(); ++i) {
        // A failed round trip is no proof of a takeover.
        if (replies[i].ok() && replies[i].integer() == 0) {
            lapsed.push_back({{keyOf(held[i].player)}, {text(held[i].held), millis(life)}});
            lapsedAt.push_back(i);
        }
    }
    if (!lapsed.empty()) {
        const std::vector<RedisReply> taken = redis.runAll(kRenewScript, lapsed);
        // lapsedAt leads from a script reply back to its presence: if only the second of three
        // lapsed, lapsedAt is {1} and taken[0] decides renewed[1].
        for (std::size_t k = 0; k < lapsedAt.size(); ++k) {
            renewed[lapsedAt[k]] = !taken[k].ok() || taken[k].integer().value_or(0) == 1;
        }
    }
    return renewed;
}

void Presences::end(RedisConnection& redis, const Presence& presence) {
    // The comparison and the delete run in one script; as two commands, a sign-in between them
    // would have its new presence deleted.
    redis.run(kEndScript, {keyOf(presence.player)}, {text(presence.held)});
}

}  // namespace gridora::gateway
