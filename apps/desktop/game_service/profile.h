#pragma once

#include <optional>
#include <string>
#include <string_view>

// The local player's profile: a name and a stable id. The id lives in the engine's writable
// folder, so each installation (each writable folder) is one profile.
namespace gridora::desktop::game_service {

// The file in the writable folder that holds the profile id.
inline constexpr std::string_view kProfileIdFile = "gameservice.id";

// A fresh random token of 32 hexadecimal digits (profile ids and session tokens).
std::string randomToken();

// The profile id of the writable folder (ztutils' file helpers), made and stored on first use.
// A file that holds no valid id is replaced by a new one. None when the folder cannot be
// written.
std::optional<std::string> loadOrCreateProfileId();

// A name as the service shows and stores it: valid UTF-8 without control characters, at most
// kMaxNameBytes bytes, cut at a character boundary; "Player" when nothing is left.
std::string cleanPlayerName(std::string_view name);

// The name of the system user running the game.
std::string systemUserName();

}  // namespace gridora::desktop::game_service
