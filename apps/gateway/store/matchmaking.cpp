#include "apps/gateway/store/matchmaking.h"

#include "apps/gateway/store/player_names.h"
#include "apps/gateway/store/service_keys.h"

namespace gridora::gateway {

namespace {

// A waiting player is a member of its rule's queue, ordered by the time it joined, and an
// entry in the waiting hash: "RULE DEADLINE SESSION GATEWAY NAME". One is never without the
// other.

// KEYS: the rule's queue, the other queue, waiting, the match counter, the asking session's
// notices. ARGV: player, session, name, patience in ms, rule, "1" when the player should be
// waiting already, the notices' life in ms, the asker's gateway, the push channels' prefix. A
// pairing sends both sessions the match's notice (the partner's list is the asker's with the
// partner's session in place of its own: the same slot) and pushes it to both gateways. Stale
// partners are dropped, at most 64 per call, so that one call never holds the server for long.
const RedisScript kPairScript(R"lua(
local t = redis.call('TIME')
local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
local player, rule = ARGV[1], ARGV[5]
local function wait()
  redis.call('HSET', KEYS[3], player,
    rule .. ' ' .. (now + tonumber(ARGV[4])) .. ' ' .. ARGV[2] .. ' ' .. ARGV[8] .. ' ' .. ARGV[3])
  return {'queued'}
end
local mine = redis.call('HGET', KEYS[3], player)
if mine then
  if string.match(mine, '^(%S+) ') == rule then return wait() end
  redis.call('ZREM', KEYS[2], player)
  redis.call('HDEL', KEYS[3], player)
elseif ARGV[6] == '1' then
  return {'gone'}
end
for _ = 1, 64 do
  local head = redis.call('ZPOPMIN', KEYS[1])
  if #head == 0 then break end
  local partner = head[1]
  local waiting = redis.call('HGET', KEYS[3], partner)
  redis.call('HDEL', KEYS[3], partner)
  if waiting then
    local _, deadline, session, gateway, name =
      string.match(waiting, '^(%S+) (%d+) (%x+) (%x+) (.*)$')
    if deadline and tonumber(deadline) >= now then
      local id = tostring(redis.call('INCR', KEYS[4]))
      local notice = cjson.encode({id = id, rule = rule, state = 'playing', via = 'queue',
        a = player, an = ARGV[3], as = ARGV[2], b = partner, bn = name, bs = session})
      local lists = {KEYS[5], string.sub(KEYS[5], 1, #KEYS[5] - #ARGV[2]) .. session}
      for _, list in ipairs(lists) do
        redis.call('RPUSH', list, notice)
        redis.call('PEXPIRE', list, ARGV[7])
      end
      redis.call('PUBLISH', ARGV[9] .. ARGV[8], 'n ' .. player .. ' ' .. ARGV[2] .. ' ' .. notice)
      redis.call('PUBLISH', ARGV[9] .. gateway, 'n ' .. partner .. ' ' .. session .. ' ' .. notice)
      return {'paired', partner, session, id, name}
    end
  end
end
redis.call('ZADD', KEYS[1], now, player)
return wait()
)lua");

// KEYS: the free queue, the double-three queue, waiting. ARGV: player, session. Another
// session's wait (the same profile signed in again elsewhere) is left alone.
const RedisScript kWithdrawScript(R"lua(
local waiting = redis.call('HGET', KEYS[3], ARGV[1])
if not waiting then return 0 end
local rule, _, session = string.match(waiting, '^(%S+) (%d+) (%x+) ')
if session ~= ARGV[2] then return 0 end
redis.call('ZREM', rule == 'free' and KEYS[1] or KEYS[2], ARGV[1])
redis.call('HDEL', KEYS[3], ARGV[1])
return 1
)lua");

// KEYS: waiting. ARGV: player, session, patience in ms.
const RedisScript kKeepWaitingScript(R"lua(
local waiting = redis.call('HGET', KEYS[1], ARGV[1])
if not waiting then return 0 end
local rule, _, session, rest = string.match(waiting, '^(%S+) (%d+) (%x+) (.*)$')
if session ~= ARGV[2] then return 0 end
local t = redis.call('TIME')
local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
redis.call('HSET', KEYS[1], ARGV[1], rule .. ' ' .. (now + tonumber(ARGV[3])) .. ' ' .. session .. ' ' .. rest)
return 1
)lua");

// As long as a match's keys.
constexpr std::chrono::milliseconds kNoticeLife = std::chrono::minutes(30);

Rule otherRule(Rule rule) {
    return rule == Rule::Free ? Rule::DoubleThree : Rule::Free;
}

}  // namespace

std::string_view ruleName(Rule rule) {
    return rule == Rule::Free ? "free" : "33";
}

RedisConnection::ScriptCall Matchmaker::callOf(const MatchRequest& request, bool stillWaiting) {
    return {
        {keys::queue(ruleName(request.rule)), keys::queue(ruleName(otherRule(request.rule))),
         keys::waiting(), keys::matchCounter(), keys::notices(request.session)},
        {request.player, request.session, request.name, std::to_string(request.patience.count()),
         std::string(ruleName(request.rule)), stillWaiting ? "1" : "0",
         std::to_string(kNoticeLife.count()), request.gateway, keys::pushChannel("")}};
}

Pairing Matchmaker::pairingOf(const RedisReply& reply, const MatchRequest& request) {
    Pairing pairing;
    const std::string_view outcome = reply.element(0).text();
    if (outcome == "queued") {
        pairing.outcome = Pairing::Outcome::Queued;
    } else if (outcome == "gone") {
        pairing.outcome = Pairing::Outcome::Gone;
    } else if (outcome == "paired") {
        pairing.partner = std::string(reply.element(1).text());
        pairing.partnerSession = std::string(reply.element(2).text());
        pairing.matchId = std::string(reply.element(3).text());
        pairing.partnerName = cleanPlayerName(reply.element(4).text());
        const bool valid = keys::isToken(pairing.partner) &&
                           keys::isToken(pairing.partnerSession) &&
                           keys::isMatchId(pairing.matchId) && pairing.partner != request.player;
        pairing.outcome = valid ? Pairing::Outcome::Paired : Pairing::Outcome::Failed;
    }
    return pairing;
}

Pairing Matchmaker::request(RedisConnection& redis, const MatchRequest& request,
                            bool stillWaiting) {
    const RedisConnection::ScriptCall call = callOf(request, stillWaiting);
    return pairingOf(redis.run(kPairScript, call.keys, call.args), request);
}

std::vector<Pairing> Matchmaker::requestAll(RedisConnection& redis,
                                            const std::vector<MatchRequest>& requests) {
    std::vector<RedisConnection::ScriptCall> calls;
    calls.reserve(requests.size());
    for (const MatchRequest& request : requests) {
        calls.push_back(callOf(request, false));
    }
    const std::vector<RedisReply> replies = redis.runAll(kPairScript, calls);
    std::vector<Pairing> pairings;
    pairings.reserve(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        pairings.push_back(pairingOf(replies[i], requests[i]));
    }
    return pairings;
}

bool Matchmaker::withdraw(RedisConnection& redis, std::string_view player,
                          std::string_view session) {
    return redis
               .run(kWithdrawScript,
                    {keys::queue(ruleName(Rule::Free)), keys::queue(ruleName(Rule::DoubleThree)),
                     keys::waiting()},
                    {std::string(player), std::string(session)})
               .integer()
               .value_or(0) == 1;
}

bool Matchmaker::keepWaiting(RedisConnection& redis, const MatchRequest& request) {
    return redis
               .run(kKeepWaitingScript, {keys::waiting()},
                    {request.player, request.session, std::to_string(request.patience.count())})
               .integer()
               .value_or(0) == 1;
}

}  // namespace gridora::gateway
