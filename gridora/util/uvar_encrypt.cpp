#include "gridora/util/uvar_encrypt.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "gridora/util/base64.h"

namespace gridora {

namespace {

int32_t parseLeadingInt32(std::string_view text) {
    std::size_t pos = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        pos = 1;
    }
    // The magnitude saturates just past the 32-bit range, so long digit runs cannot overflow.
    constexpr int64_t kLimit = -int64_t{std::numeric_limits<int32_t>::min()};
    int64_t magnitude = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        magnitude = magnitude * 10 + (text[pos] - '0');
        if (magnitude > kLimit) {
            magnitude = kLimit;
        }
    }
    if (negative) {
        return static_cast<int32_t>(-magnitude);
    }
    return static_cast<int32_t>(std::min<int64_t>(magnitude, std::numeric_limits<int32_t>::max()));
}

}  // namespace

void UVarEncrypt::SetVar(std::string_view key, const void* bytes, std::size_t length) {
    std::string encoded = length == 0
                              ? std::string()
                              : base64_encode(static_cast<const unsigned char*>(bytes), length);
    m_vars.insert_or_assign(base64_encode(key), std::move(encoded));
}

void UVarEncrypt::SetVarString(std::string_view key, const char* text) {
    SetVar(key, text, text == nullptr ? 0 : std::strlen(text));
}

void UVarEncrypt::SetVarInt32(std::string_view key, int32_t value) {
    const std::string text = std::to_string(value);
    SetVar(key, text.data(), text.size());
}

std::string UVarEncrypt::GetVar(std::string_view key) const {
    const auto found = m_vars.find(base64_encode(key));
    return found == m_vars.end() ? std::string() : base64_decode(found->second);
}

std::string UVarEncrypt::GetVarString(std::string_view key) const {
    return GetVar(key);
}

int32_t UVarEncrypt::GetVarInt32(std::string_view key) const {
    return parseLeadingInt32(GetVar(key));
}

}  // namespace gridora
