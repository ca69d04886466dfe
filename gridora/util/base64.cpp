#include "gridora/util/base64.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace gridora {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// Two output characters for every 12-bit input value, so a 3-byte group costs two lookups. The
// first character sits at the lower address when the pair is stored as a 16-bit word.
constexpr std::array<uint16_t, 4096> makePairTable() {
    std::array<uint16_t, 4096> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto first = static_cast<uint16_t>(static_cast<unsigned char>(kAlphabet[i >> 6]));
        const auto second = static_cast<uint16_t>(static_cast<unsigned char>(kAlphabet[i & 63]));
        table[i] = kLittleEndian ? static_cast<uint16_t>(first | (second << 8))
                                 : static_cast<uint16_t>((first << 8) | second);
    }
    return table;
}
alignas(64) constexpr auto kPairs = makePairTable();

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
alignas(64) constexpr DecodeTable kDecode0 = makeDecodeTable(18);
alignas(64) constexpr DecodeTable kDecode1 = makeDecodeTable(12);
alignas(64) constexpr DecodeTable kDecode2 = makeDecodeTable(6);
alignas(64) constexpr DecodeTable kDecode3 = makeDecodeTable(0);

// Sixteen characters at once in vector registers (the compiler's portable vector types, SSE2 or
// NEON underneath).
using CharVector = int8_t __attribute__((vector_size(16)));
using ByteVector = uint8_t __attribute__((vector_size(16)));
using ShortVector = uint16_t __attribute__((vector_size(16)));
using WordVector = uint32_t __attribute__((vector_size(16)));
using LongVector = uint64_t __attribute__((vector_size(16)));

// All ones in each byte of x within [first, first + count): an unsigned range test done as one
// add (with wrap-around) and one signed compare.
inline CharVector inRange(ByteVector x, unsigned char first, int count) {
    const auto shifted = reinterpret_cast<CharVector>(x + static_cast<uint8_t>(128 - first));
    return shifted < static_cast<int8_t>(-128 + count);
}

// Decodes 16 alphabet characters into 12 bytes at out (writing 14: two spare bytes land where
// the next step or the slack writes). False, with nothing written, when any character is
// outside the alphabet.
inline bool decodeSixteen(const unsigned char* in, char* out) {
    ByteVector x;
    std::memcpy(&x, in, sizeof x);
    const CharVector upper = inRange(x, 'A', 26);
    const CharVector lower = inRange(x, 'a', 26);
    const CharVector digit = inRange(x, '0', 10);
    const CharVector plus = reinterpret_cast<CharVector>(x) == '+';
    const CharVector slash = reinterpret_cast<CharVector>(x) == '/';
    const auto invalid = reinterpret_cast<LongVector>(~(upper | lower | digit | plus | slash));
    if ((invalid[0] | invalid[1]) != 0) {
        return false;
    }
    const CharVector offset =
        (upper & static_cast<int8_t>(-'A')) | (lower & static_cast<int8_t>(26 - 'a')) |
        (digit & static_cast<int8_t>(52 - '0')) | (plus & static_cast<int8_t>(62 - '+')) |
        (slash & static_cast<int8_t>(63 - '/'));
    // 6-bit values to 12 bits per character pair, then to 24 bits per group of four.
    auto pairs = reinterpret_cast<ShortVector>(x + reinterpret_cast<ByteVector>(offset));
    pairs = ((pairs & 0xFF) << 6) | (pairs >> 8);
    auto groups = reinterpret_cast<WordVector>(pairs);
    groups = ((groups & 0xFFFF) << 12) | (groups >> 16);
    const auto halves = reinterpret_cast<LongVector>(groups);
    for (int half = 0; half < 2; ++half) {
        const uint64_t two = halves[half];
        const uint64_t six = __builtin_bswap64((two << 40) | ((two >> 32) << 16));
        std::memcpy(out + 6 * half, &six, sizeof six);
    }
    return true;
}

inline uint64_t loadBigEndian64(const unsigned char* in) {
    uint64_t word;
    std::memcpy(&word, in, sizeof word);
    return kLittleEndian ? __builtin_bswap64(word) : word;
}

inline void putPair(char* out, uint32_t twelveBits) {
    std::memcpy(out, &kPairs[twelveBits], 2);
}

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
    // Six bytes into eight characters per step, reading one word (two bytes ahead).
    for (; left >= 8; left -= 6, in += 6, out += 8) {
        const uint64_t word = loadBigEndian64(in);
        putPair(out, static_cast<uint32_t>(word >> 52) & 0xFFF);
        putPair(out + 2, static_cast<uint32_t>(word >> 40) & 0xFFF);
        putPair(out + 4, static_cast<uint32_t>(word >> 28) & 0xFFF);
        putPair(out + 6, static_cast<uint32_t>(word >> 16) & 0xFFF);
    }
    for (; left >= 3; left -= 3, in += 3, out += 4) {
        const uint32_t group = (uint32_t{in[0]} << 16) | (uint32_t{in[1]} << 8) | in[2];
        putPair(out, group >> 12);
        putPair(out + 2, group & 0xFFF);
    }
    if (left > 0) {
        const uint32_t group = (uint32_t{in[0]} << 16) | (left == 2 ? uint32_t{in[1]} << 8 : 0);
        putPair(out, group >> 12);
        out[2] = left == 2 ? kAlphabet[(group >> 6) & 63] : '=';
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
    if constexpr (kLittleEndian) {
        for (; end - in >= 16 && decodeSixteen(in, out); in += 16, out += 12) {
        }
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
