/*
 * Keeps the player's id and device key as one-line token files and finds a name for the player
 * from the system. Both tokens take the same path: read the file, check its text, and write a new
 * token when that yields nothing usable. A token is handed out only once it is on disk, so the
 * next start finds the same one.
 */
#include "apps/desktop/game_service/profile.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "apps/gateway/wire/wire.h"
#include "gridora/util/ztutils.h"

namespace gridora::desktop::game_service {

namespace {

// Must stay a length that isToken accepts; otherwise each load would refuse the stored token and
// replace it.
constexpr std::size_t kTokenDigits = 32;

// A missing file and one with malformed text give the same empty result, which makes the caller
// write a new token.
std::optional<std::string> loadToken(std::string_view file) {
    std::size_t length = 0;
    const auto data = ztutils::loadFile(file, "rb", length);
    if (!data) {
        return std::nullopt;
    }
    std::string_view text(reinterpret_cast<const char*>(data.get()), length);
    // Drops the newline that loadOrCreateToken adds, and a carriage return too: 32 digits followed
    // by "\r\n" are 34 bytes and come back to 32.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    if (!gateway::wire::isToken(text)) {
        return std::nullopt;
    }
    return std::string(text);
}

// The token the file holds, or a new one written in its place.
std::optional<std::string> loadOrCreateToken(std::string_view file) {
    if (std::optional<std::string> kept = loadToken(file)) {
        return kept;
    }
    const std::string token = ztutils::randomHexDigits(kTokenDigits);
    const std::string line = token + "\n";
    if (!ztutils::saveFile(file, line.data(), line.size())) {
        return std::nullopt;
    }
    return token;
}

}  // namespace

std::optional<std::string> loadOrCreateProfileId() {
    return loadOrCreateToken(kProfileIdFile);
}

// The key is tried only once there is an id, so a key in hand implies an id and both can be
// dereferenced below.
std::optional<DeviceIdentity> loadOrCreateDeviceIdentity() {
    std::optional<std::string> id = loadOrCreateProfileId();
    std::optional<std::string> key = id ? loadOrCreateToken(kDeviceKeyFile) : std::nullopt;
    if (!key) {
        return std::nullopt;
    }
    return DeviceIdentity{std::move(*id), std::move(*key)};
}

std::string systemUserName() {
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr) {
        // The entry lies in storage that a later getpwuid call may overwrite; the returned string
        // is a copy.
        return entry->pw_name;
    }
    const char* user = std::getenv("USER");
    return user != nullptr ? user : "";
}

}  // namespace gridora::desktop::game_service
