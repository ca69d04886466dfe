/*
 * Provides the local player's identity: a random id kept in a file, and names made fit to store
 * and show.
 */
#include "apps/desktop/game_service/profile.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "apps/desktop/game_service/matches.h"
#include "apps/desktop/game_service/service_keys.h"
#include "engine2d/base/Utf8.h"
#include "gridora/util/ztutils.h"

namespace gridora::desktop::game_service {

std::string randomToken() {
    return ztutils::randomHexDigits(32);
}

std::optional<std::string> loadOrCreateProfileId() {
    std::size_t length = 0;
    if (const auto data = ztutils::loadFile(kProfileIdFile, "rb", length)) {
        std::string_view text(reinterpret_cast<const char*>(data.get()), length);
        // The id is saved with a line end, which has to go before the token check.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.remove_suffix(1);
        }
        if (keys::isToken(text)) {
            return std::string(text);
        }
    }
    const std::string id = randomToken();
    const std::string line = id + "\n";
    // An id that could not be saved is not handed out, as the next start would make a different
    // one.
    if (!ztutils::saveFile(kProfileIdFile, line.data(), line.size())) {
        return std::nullopt;
    }
    return id;
}

std::string cleanPlayerName(std::string_view name) {
    std::string clean;
    std::size_t pos = 0;
    while (pos < name.size()) {
        const char32_t c = engine2d::decodeUtf8At(name, pos);
        if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c == engine2d::kReplacementCharacter) {
            continue;
        }
        std::string encoded;
        engine2d::appendUtf8(encoded, c);
        // Stops before a character that would not fit whole: after 31 bytes, a two-byte one would
        // make 33, over the limit of 32.
        if (clean.size() + encoded.size() > kMaxNameBytes) {
            break;
        }
        clean += encoded;
    }
    // Trimming comes after the cut, so a space left at the end by it goes too.
    const auto first = clean.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "Player";
    }
    clean.erase(0, first);
    clean.erase(clean.find_last_not_of(' ') + 1);
    return clean;
}

std::string systemUserName() {
    // Falls back to USER, then to an empty string; the result is not cleaned here.
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr) {
        return entry->pw_name;
    }
    const char* user = std::getenv("USER");
    return user != nullptr ? user : "";
}

}  // namespace gridora::desktop::game_service
