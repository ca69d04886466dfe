/*
 * Builds the names of the Redis keys and channels and checks the ids that go into them. Every key
 * passes through tagged, which puts the prefix and the hash tag in place; only the push channel
 * does without a tag. The builders do not check what they are given, so an id from outside must
 * pass its check first.
 */
#include "apps/gateway/store/service_keys.h"

#include <algorithm>

#include "apps/gateway/wire/wire.h"

namespace gridora::gateway::keys {

namespace {

constexpr std::string_view kPrefix = "gridora:";

bool isLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isNumber(std::string_view text, std::size_t maxDigits) {
    return !text.empty() && text.size() <= maxDigits && std::ranges::all_of(text, isDigit);
}

// "p:ID" with "session" gives "gridora:{p:ID}:session". A cluster hashes only what stands between
// the braces, so a tag's keys share a slot whatever their part.
std::string tagged(std::string_view tag, std::string_view part) {
    std::string key(kPrefix);
    key += '{';
    key += tag;
    key += '}';
    if (!part.empty()) {
        key += ':';
        key += part;
    }
    return key;
}

}  // namespace

bool isToken(std::string_view text) {
    return wire::isToken(text);
}

bool isGatewayId(std::string_view text) {
    return text.size() == 16 && std::ranges::all_of(text, isLowerHex);
}

bool isMatchId(std::string_view text) {
    // Eighteen digits always fit a signed 64-bit integer. Refusing a leading zero rules out 0
    // itself and leaves each id one spelling.
    return isNumber(text, 18) && text.front() != '0';
}

bool isEntryId(std::string_view text) {
    const auto dash = text.find('-');
    // Both halves are unsigned 64-bit numbers in Redis, at most 20 digits long. A second dash
    // fails as a non-digit.
    return dash != std::string_view::npos && isNumber(text.substr(0, dash), 20) &&
           isNumber(text.substr(dash + 1), 20);
}

std::string player(std::string_view id, std::string_view part) {
    return tagged("p:" + std::string(id), part);
}

std::string match(std::string_view id, std::string_view part) {
    return tagged("m:" + std::string(id), part);
}

std::string playerName(std::string_view name) {
    // Hexadecimal, so that no name can close the tag early or reach into another key.
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex = "n:";
    for (const char c : name) {
        // A plain char may be negative for bytes above 0x7f, which would index outside kDigits.
        // "Al" becomes 41 and 6c, so its key is "gridora:{n:416c}".
        const auto byte = static_cast<unsigned char>(c);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xf];
    }
    return tagged(hex, "");
}

std::string leaderboard(int board) {
    return tagged("lb:" + std::to_string(board), "");
}

std::string queue(std::string_view rule) {
    return tagged("mm", "queue:" + std::string(rule));
}

std::string waiting() {
    return tagged("mm", "waiting");
}

std::string matchCounter() {
    return tagged("mm", "seq");
}

std::string notices(std::string_view session) {
    return tagged("mm", "notices:" + std::string(session));
}

std::string pushChannel(std::string_view gateway) {
    return std::string(kPrefix) + "gw:" + std::string(gateway);
}

}  // namespace gridora::gateway::keys
