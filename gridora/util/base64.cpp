#include "gridora/util/base64.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace gridora {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two output characters for every 12-bit input value, so a 3-byte group costs two lookups.
using CharPair = std::array<char, 2>;
constexpr std::array<CharPair, 4096> makePairTable() {
    std::array<CharPair, 4096> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = {kAlphabet[i >> 6], kAlphabet[i & 63]};
    }
    return table;
}
constexpr auto kPairs = makePairTable();

// One table per position in a 4-character group, holding the 6-bit value already shifted into
// its place of the 24-bit group; characters outside the alphabet (and "=") set kInvalid.
constexpr uint32_t kInvalid = 0x80000000u;
using DecodeTable = std::array<uint32_t, 256>;
constexpr DecodeTable makeDecodeTable(int shift) {
    DecodeTable table{};
    for (auto& entry : table) {
        entry = kInvalid;
    }
    for (uint32_t value = 0; value < 64; ++value) {
        table[static_cast<unsigned char>(kAlphabet[value])] = value << shift;
    }
    return table;
}
constexpr DecodeTable kDecode0 = makeDecodeTable(18);
constexpr DecodeTable kDecode1 = makeDecodeTable(12);
constexpr DecodeTable kDecode2 = makeDecodeTable(6);
constexpr DecodeTable kDecode3 = makeDecodeTable(0);

inline uint32_t decodeGroup(const unsigned char* in) {
    return kDecode0[in[0]] | kDecode1[in[1]] | kDecode2[in[2]] | kDecode3[in[3]];
}

inline void putGroup(char* out, uint32_t group) {
    out[0] = static_cast<char>(group >> 16);
    out[1] = static_cast<char>(group >> 8);
    out[2] = static_cast<char>(group);
}

}  // namespace

std::string base64_encode(const unsigned char* bytes, std::size_t length) {
    std::string text((length + 2) / 3 * 4, '\0');
    char* out = text.data();
    const unsigned char* in = bytes;
    std::size_t left = length;
    for (; left >= 3; left -= 3, in += 3, out += 4) {
        const uint32_t group = (uint32_t{in[0]} << 16) | (uint32_t{in[1]} << 8) | in[2];
        std::memcpy(out, kPairs[group >> 12].data(), 2);
        std::memcpy(out + 2, kPairs[group & 0xFFF].data(), 2);
    }
    if (left > 0) {
        const uint32_t group = (uint32_t{in[0]} << 16) | (left == 2 ? uint32_t{in[1]} << 8 : 0);
        std::memcpy(out, kPairs[group >> 12].data(), 2);
        out[2] = left == 2 ? kPairs[group & 0xFFF][0] : '=';
        out[3] = '=';
    }
    return text;
}

std::string base64_encode(std::string_view bytes) {
    return base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string base64_decode(std::string_view text) {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = in + text.size();
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    char* out = bytes.data();

    // Whole groups; the first invalid character ends the run and falls through to the tail.
    for (; end - in >= 8; in += 8, out += 6) {
        const uint32_t first = decodeGroup(in);
        const uint32_t second = decodeGroup(in + 4);
        if (((first | second) & kInvalid) != 0) {
            break;
        }
        putGroup(out, first);
        putGroup(out + 3, second);
    }
    for (; end - in >= 4; in += 4, out += 3) {
        const uint32_t group = decodeGroup(in);
        if ((group & kInvalid) != 0) {
            break;
        }
        putGroup(out, group);
    }

    // At most three valid characters are left before the end or the stop character.
    uint32_t group = 0;
    int count = 0;
    for (; in < end && count < 3; ++in, ++count) {
        const uint32_t value = kDecode0[*in];
        if ((value & kInvalid) != 0) {
            break;
        }
        group |= value >> (6 * count);
    }
    if (count >= 2) {
        *out++ = static_cast<char>(group >> 16);
    }
    if (count == 3) {
        *out++ = static_cast<char>(group >> 8);
    }
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
    return bytes;
}

}  // namespace gridora
