/*
 * Makes the random ids and turns raw name bytes into a bounded, trimmed UTF-8 name, falling back
 * to "Player".
 */
#include "apps/gateway/store/player_names.h"

#include "engine2d/base/Utf8.h"
#include "gridora/util/ztutils.h"

namespace gridora::gateway {

std::string randomToken() {
    return ztutils::randomHexDigits(32);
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
        // The limit applies before trimming, so leading spaces use up room: 32 spaces followed by
        // "Bob" end here as spaces alone and give "Player".
        if (clean.size() + encoded.size() > kMaxNameBytes) {
            break;
        }
        clean += encoded;
    }
    const auto first = clean.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "Player";
    }
    clean.erase(0, first);
    clean.erase(clean.find_last_not_of(' ') + 1);
    return clean;
}

}  // namespace gridora::gateway
