#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "apps/gateway/store/player_store.h"

// What the desktop's game service says to the player itself, in toasts and error answers: the
// desktop's counterpart of the phone service's own screens.
namespace gridora::gateway::texts {

inline constexpr std::string_view kServiceUnavailable =
    "The game service cannot sign you in now. Try again in a moment.";
inline constexpr std::string_view kSignInFirst = "Sign in to the game service first.";
inline constexpr std::string_view kSignedInElsewhere =
    "This profile signed in to the game service from another game.";
inline constexpr std::string_view kCannotInviteYourself = "You cannot invite yourself.";
inline constexpr std::string_view kNoInvitations = "No invitations.";
inline constexpr std::string_view kInvitationClosed = "The invitation is no longer open.";

// Rows of each leaderboard shown.
inline constexpr int64_t kLeaderboardRows = 3;

std::string nobodyToInvite(std::string_view inviteName);
std::string invitationSent(std::string_view name);
std::string invitationFrom(std::string_view name);
// The three boards (1 to 3) in one table.
std::string leaderboards(const std::vector<Leaderboard>& boards);
std::string achievements(const std::vector<Achievement>& stored);

}  // namespace gridora::gateway::texts
