/*
 * Pairs players through two queues on the Redis server, one per rule, ordered by the time of
 * joining. A hash beside them holds each waiting player's session, and a sorted set holds the
 * deadline until which the wait counts. Each operation is a single script, so its checks and
 * changes happen in one step and two requests can't take the same partner. A request takes the
 * longest-waiting partner whose deadline still holds, or else queues the player. The player must
 * then keep renewing the wait, because an overdue one is discarded when a later request reaches
 * it.
 */
#include "apps/desktop/game_service/matchmaking.h"

#include "apps/desktop/game_service/service_keys.h"

namespace gridora::desktop::game_service {

namespace {

// KEYS: the rule's queue, the other queue, waiting (player -> session), deadlines, the match
// counter. ARGV: player, session, patience in ms, "1" when the player should be waiting.
// The queues are ordered by the time a player joined; stale partners are dropped, at most 64
// per call so that one call never holds the server for long.
const RedisScript kPairScript(R"lua(
local t = redis.call('TIME')
local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
local player, session, patience = ARGV[1], ARGV[2], tonumber(ARGV[3])
if redis.call('ZSCORE', KEYS[1], player) then
  redis.call('HSET', KEYS[3], player, session)
  redis.call('ZADD', KEYS[4], now + patience, player)
  return {'queued'}
end
if redis.call('ZREM', KEYS[2], player) == 0 and ARGV[4] == '1' then return {'gone'} end
for _ = 1, 64 do
  local head = redis.call('ZRANGE', KEYS[1], 0, 0)
  if #head == 0 then break end
  local partner = head[1]
  local deadline = tonumber(redis.call('ZSCORE', KEYS[4], partner) or '0')
  local partnerSession = redis.call('HGET', KEYS[3], partner)
  redis.call('ZREM', KEYS[1], partner)
  redis.call('ZREM', KEYS[4], partner)
  redis.call('HDEL', KEYS[3], partner)
  if deadline >= now and partnerSession then
    redis.call('HDEL', KEYS[3], player)
    redis.call('ZREM', KEYS[4], player)
    return {'paired', partner, partnerSession, tostring(redis.call('INCR', KEYS[5]))}
  end
end
redis.call('ZADD', KEYS[1], now, player)
redis.call('HSET', KEYS[3], player, session)
redis.call('ZADD', KEYS[4], now + patience, player)
return {'queued'}
)lua");

// KEYS: both queues, waiting, deadlines. ARGV: player, session. Another session's wait (the
// same profile signed in again elsewhere) is left alone.
const RedisScript kWithdrawScript(R"lua(
if redis.call('HGET', KEYS[3], ARGV[1]) ~= ARGV[2] then return 0 end
local was = redis.call('ZREM', KEYS[1], ARGV[1]) + redis.call('ZREM', KEYS[2], ARGV[1])
redis.call('HDEL', KEYS[3], ARGV[1])
redis.call('ZREM', KEYS[4], ARGV[1])
return was
)lua");

// KEYS: waiting, deadlines. ARGV: player, session, patience in ms.
const RedisScript kKeepWaitingScript(R"lua(
if redis.call('HGET', KEYS[1], ARGV[1]) ~= ARGV[2] then return 0 end
local t = redis.call('TIME')
local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
redis.call('ZADD', KEYS[2], now + tonumber(ARGV[3]), ARGV[1])
return 1
)lua");

// The pair script takes the player out of this other queue before it looks for a partner, so
// changing the rule moves the wait and never leaves one player in both queues.
Rule otherRule(Rule rule) {
    return rule == Rule::Free ? Rule::DoubleThree : Rule::Free;
}

// The withdraw script reads these as its first two keys, and withdraw() appends the waiting hash
// and the deadlines as the third and fourth.
RedisConnection::Args bothQueues() {
    return {keys::queue(ruleName(Rule::Free)), keys::queue(ruleName(Rule::DoubleThree))};
}

}  // namespace

// The text goes into the queue's key, so clients must agree on it to meet each other.
std::string_view ruleName(Rule rule) {
    return rule == Rule::Free ? "free" : "33";
}

// With a patience of 5000 ms, a player queued at server time 100000 has the deadline 105000. A
// request at 104000 pairs with that player; one at 106000 drops the entry and tries the next. When
// stillWaiting is set and the player is in neither queue, the result is Gone and nothing is
// queued, since another request has already taken the player out.
Pairing Matchmaker::request(RedisConnection& redis, const MatchRequest& request,
                            bool stillWaiting) {
    // The scripts address keys and arguments by position, so both lists must keep the order given
    // above the script.
    const RedisReply reply = redis.run(
        kPairScript,
        {keys::queue(ruleName(request.rule)), keys::queue(ruleName(otherRule(request.rule))),
         keys::waiting(), keys::waitDeadlines(), keys::matchCounter()},
        {request.player, request.session, std::to_string(request.patience.count()),
         stillWaiting ? "1" : "0"});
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
        // By now the script has removed both players from the waiting data, so a reply refused
        // here leaves neither of them queued.
        const bool valid = keys::isToken(pairing.partner) &&
                           keys::isToken(pairing.partnerSession) &&
                           keys::isMatchId(pairing.matchId) && pairing.partner != request.player;
        pairing.outcome = valid ? Pairing::Outcome::Paired : Pairing::Outcome::Failed;
    }
    return pairing;
}

// True only when this call took the player out of a queue. Pairing deletes the waiting entry, so a
// withdrawal that comes after it finds no matching session and gives false, as does a reply
// without an integer.
bool Matchmaker::withdraw(RedisConnection& redis, std::string_view player,
                          std::string_view session) {
    RedisConnection::Args queueKeys = bothQueues();
    queueKeys.push_back(keys::waiting());
    queueKeys.push_back(keys::waitDeadlines());
    return redis.run(kWithdrawScript, queueKeys, {std::string(player), std::string(session)})
               .integer()
               .value_or(0) > 0;
}

// Moves only the deadline, so the player keeps the place in the queue. It has to be repeated
// within the patience. False means that this session no longer holds the wait, or that the reply
// had no integer.
bool Matchmaker::keepWaiting(RedisConnection& redis, const MatchRequest& request) {
    return redis
               .run(kKeepWaitingScript, {keys::waiting(), keys::waitDeadlines()},
                    {request.player, request.session, std::to_string(request.patience.count())})
               .integer()
               .value_or(0) == 1;
}

}  // namespace gridora::desktop::game_service
