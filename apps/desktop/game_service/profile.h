#pragma once

#include <optional>
#include <string>
#include <string_view>

// The local player's profile: a stable id and the device key that proves it to the game service,
// both in the engine's writable folder, so each installation (each writable folder) is one
// profile.
namespace gridora::desktop::game_service {

// Files in the writable folder: the profile id, and the device key kept beside it.
inline constexpr std::string_view kProfileIdFile = "gameservice.id";
inline constexpr std::string_view kDeviceKeyFile = "gameservice.key";

// What a device signs in with: its profile id and its secret key, 32 lower-case hexadecimal
// digits each.
struct DeviceIdentity {
    std::string id;
    std::string key;
};

// The profile id of the writable folder (ztutils' file helpers), made and stored on first use.
// A file that holds no valid id is replaced by a new one. None when the folder cannot be
// written.
std::optional<std::string> loadOrCreateProfileId();

// The profile id and the device key, each made on first use as the id is.
std::optional<DeviceIdentity> loadOrCreateDeviceIdentity();

// The name of the system user running the game.
std::string systemUserName();

}  // namespace gridora::desktop::game_service
