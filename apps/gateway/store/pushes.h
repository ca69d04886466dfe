#pragma once

#include <optional>
#include <string>
#include <string_view>

// What one gateway tells another through the server: a message on the channel of the gateway
// that holds the player it is for. Each names the player and, but for an invitation, the
// session it is meant for, so that a push for an earlier session of the same player is dropped.
// The texts are made here and in the server's scripts, which push in the same step as they
// store:
//   "m PLAYER SESSION MATCH ENTRY BODY"  a peer message relayed into the player's stream
//   "o PLAYER SESSION MATCH"             the opponent left the match
//   "n PLAYER SESSION [NOTICE]"          a match notice waits in the session's list (and is
//                                        this one, when it comes along)
//   "i PLAYER"                           an invitation waits in the profile's inbox
//   "t PLAYER SESSION"                   the profile signed in elsewhere: the session ended
namespace gridora::gateway {

struct Push {
    enum class Kind { Relay, Out, Notice, Invitation, TakenOver };
    Kind kind = Kind::Notice;
    std::string player;
    std::string session;
    std::string matchId;
    std::string entry;
    std::string body;
};

std::string pushText(const Push& push);
// None for a text that is not a push with valid ids.
std::optional<Push> parsePush(std::string_view text);

}  // namespace gridora::gateway
