#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "apps/gateway/store/redis_connection.h"

// Automatic matchmaking: one queue per rule, paired by a Lua script so that checking the queue,
// taking the partner out of it, drawing the match id and telling both sessions (and their
// gateways) happen as one step. Each player waits in
// at most one queue; a player whose waiting was not renewed before its deadline is dropped
// rather than paired.
namespace gridora::gateway {

enum class Rule { Free, DoubleThree };

// The queue name of rule, as stored with the match.
std::string_view ruleName(Rule rule);

struct MatchRequest {
    std::string player;   // profile id
    std::string session;  // the asking session's token
    std::string name;     // kept with the wait, for the match record
    std::string gateway;  // the gateway that holds the session, told of the pairing
    Rule rule = Rule::Free;
    std::chrono::milliseconds patience{};  // how long the wait holds without being renewed
};

struct Pairing {
    // Gone: the player was to be waiting already but is in no queue: it was paired meanwhile
    // (its notice is on its way) or dropped.
    enum class Outcome { Queued, Paired, Gone, Failed };
    Outcome outcome = Outcome::Failed;
    // When paired: the partner that was waiting and the new match.
    std::string partner;
    std::string partnerSession;
    std::string partnerName;
    std::string matchId;
};

class Matchmaker {
public:
    // Pairs the player with the longest-waiting live player of its rule (both sessions get the
    // match's notice), or queues it there.
    // Asking again for the same rule keeps the place; asking for the other rule moves it. With
    // stillWaiting, a player found in no queue is not queued again (Gone).
    static Pairing request(RedisConnection& redis, const MatchRequest& request,
                           bool stillWaiting = false);
    // Fresh requests of many players in one round trip, as a front end that speaks for many
    // players sends them; each is paired as if it came alone, in order.
    static std::vector<Pairing> requestAll(RedisConnection& redis,
                                           const std::vector<MatchRequest>& requests);
    // Takes the session's player out of the queues. True when it was still waiting: false means
    // it was paired meanwhile (or dropped), so a match notice may be on its way.
    static bool withdraw(RedisConnection& redis, std::string_view player, std::string_view session);
    // Renews the wait's deadline; false when the session no longer waits.
    static bool keepWaiting(RedisConnection& redis, const MatchRequest& request);

private:
    static RedisConnection::ScriptCall callOf(const MatchRequest& request, bool stillWaiting);
    static Pairing pairingOf(const RedisReply& reply, const MatchRequest& request);
};

}  // namespace gridora::gateway
