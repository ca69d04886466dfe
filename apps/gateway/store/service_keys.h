#pragma once

#include <string>
#include <string_view>

// The game service's keys. Each carries a hash tag, so that every key one operation touches
// lies in one slot of a cluster: a player's keys share "{p:ID}", a match's "{m:ID}", the
// matchmaking queues "{mm}", a leaderboard "{lb:N}". Ids are checked before they become part
// of a key: whatever comes back from the server is another player's word.
namespace gridora::gateway::keys {

// A profile id and a session id: 32 lower-case hexadecimal digits.
bool isToken(std::string_view text);
// A gateway's id: 16 lower-case hexadecimal digits.
bool isGatewayId(std::string_view text);
// A match id: a positive decimal number of at most 18 digits.
bool isMatchId(std::string_view text);
// A stream entry id: "MS-SEQ".
bool isEntryId(std::string_view text);

std::string player(std::string_view id, std::string_view part);
std::string match(std::string_view id, std::string_view part);
// The profile id a player name was last signed in with.
std::string playerName(std::string_view name);
std::string leaderboard(int board);

// The matchmaking keys, all in one slot: the script that pairs players reads and writes them
// together.
std::string queue(std::string_view rule);
std::string waiting();
std::string matchCounter();
// A session's match notices; beside the queues, so that pairing and telling are one step.
std::string notices(std::string_view session);

// The channel a gateway hears what is meant for the players it holds.
std::string pushChannel(std::string_view gateway);

}  // namespace gridora::gateway::keys
