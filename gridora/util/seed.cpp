#include "gridora/util/seed.h"

#include <array>
#include <cstring>

namespace gridora {

namespace {

// The two 8-bit S-boxes of the cipher.
constexpr std::array<uint8_t, 256> kS1 = {
    0xA9, 0x85, 0xD6, 0xD3, 0x54, 0x1D, 0xAC, 0x25, 0x5D, 0x43, 0x18, 0x1E, 0x51, 0xFC, 0xCA, 0x63,
    0x28, 0x44, 0x20, 0x9D, 0xE0, 0xE2, 0xC8, 0x17, 0xA5, 0x8F, 0x03, 0x7B, 0xBB, 0x13, 0xD2, 0xEE,
    0x70, 0x8C, 0x3F, 0xA8, 0x32, 0xDD, 0xF6, 0x74, 0xEC, 0x95, 0x0B, 0x57, 0x5C, 0x5B, 0xBD, 0x01,
    0x24, 0x1C, 0x73, 0x98, 0x10, 0xCC, 0xF2, 0xD9, 0x2C, 0xE7, 0x72, 0x83, 0x9B, 0xD1, 0x86, 0xC9,
    0x60, 0x50, 0xA3, 0xEB, 0x0D, 0xB6, 0x9E, 0x4F, 0xB7, 0x5A, 0xC6, 0x78, 0xA6, 0x12, 0xAF, 0xD5,
    0x61, 0xC3, 0xB4, 0x41, 0x52, 0x7D, 0x8D, 0x08, 0x1F, 0x99, 0x00, 0x19, 0x04, 0x53, 0xF7, 0xE1,
    0xFD, 0x76, 0x2F, 0x27, 0xB0, 0x8B, 0x0E, 0xAB, 0xA2, 0x6E, 0x93, 0x4D, 0x69, 0x7C, 0x09, 0x0A,
    0xBF, 0xEF, 0xF3, 0xC5, 0x87, 0x14, 0xFE, 0x64, 0xDE, 0x2E, 0x4B, 0x1A, 0x06, 0x21, 0x6B, 0x66,
    0x02, 0xF5, 0x92, 0x8A, 0x0C, 0xB3, 0x7E, 0xD0, 0x7A, 0x47, 0x96, 0xE5, 0x26, 0x80, 0xAD, 0xDF,
    0xA1, 0x30, 0x37, 0xAE, 0x36, 0x15, 0x22, 0x38, 0xF4, 0xA7, 0x45, 0x4C, 0x81, 0xE9, 0x84, 0x97,
    0x35, 0xCB, 0xCE, 0x3C, 0x71, 0x11, 0xC7, 0x89, 0x75, 0xFB, 0xDA, 0xF8, 0x94, 0x59, 0x82, 0xC4,
    0xFF, 0x49, 0x39, 0x67, 0xC0, 0xCF, 0xD7, 0xB8, 0x0F, 0x8E, 0x42, 0x23, 0x91, 0x6C, 0xDB, 0xA4,
    0x34, 0xF1, 0x48, 0xC2, 0x6F, 0x3D, 0x2D, 0x40, 0xBE, 0x3E, 0xBC, 0xC1, 0xAA, 0xBA, 0x4E, 0x55,
    0x3B, 0xDC, 0x68, 0x7F, 0x9C, 0xD8, 0x4A, 0x56, 0x77, 0xA0, 0xED, 0x46, 0xB5, 0x2B, 0x65, 0xFA,
    0xE3, 0xB9, 0xB1, 0x9F, 0x5E, 0xF9, 0xE6, 0xB2, 0x31, 0xEA, 0x6D, 0x5F, 0xE4, 0xF0, 0xCD, 0x88,
    0x16, 0x3A, 0x58, 0xD4, 0x62, 0x29, 0x07, 0x33, 0xE8, 0x1B, 0x05, 0x79, 0x90, 0x6A, 0x2A, 0x9A,
};

constexpr std::array<uint8_t, 256> kS2 = {
    0x38, 0xE8, 0x2D, 0xA6, 0xCF, 0xDE, 0xB3, 0xB8, 0xAF, 0x60, 0x55, 0xC7, 0x44, 0x6F, 0x6B, 0x5B,
    0xC3, 0x62, 0x33, 0xB5, 0x29, 0xA0, 0xE2, 0xA7, 0xD3, 0x91, 0x11, 0x06, 0x1C, 0xBC, 0x36, 0x4B,
    0xEF, 0x88, 0x6C, 0xA8, 0x17, 0xC4, 0x16, 0xF4, 0xC2, 0x45, 0xE1, 0xD6, 0x3F, 0x3D, 0x8E, 0x98,
    0x28, 0x4E, 0xF6, 0x3E, 0xA5, 0xF9, 0x0D, 0xDF, 0xD8, 0x2B, 0x66, 0x7A, 0x27, 0x2F, 0xF1, 0x72,
    0x42, 0xD4, 0x41, 0xC0, 0x73, 0x67, 0xAC, 0x8B, 0xF7, 0xAD, 0x80, 0x1F, 0xCA, 0x2C, 0xAA, 0x34,
    0xD2, 0x0B, 0xEE, 0xE9, 0x5D, 0x94, 0x18, 0xF8, 0x57, 0xAE, 0x08, 0xC5, 0x13, 0xCD, 0x86, 0xB9,
    0xFF, 0x7D, 0xC1, 0x31, 0xF5, 0x8A, 0x6A, 0xB1, 0xD1, 0x20, 0xD7, 0x02, 0x22, 0x04, 0x68, 0x71,
    0x07, 0xDB, 0x9D, 0x99, 0x61, 0xBE, 0xE6, 0x59, 0xDD, 0x51, 0x90, 0xDC, 0x9A, 0xA3, 0xAB, 0xD0,
    0x81, 0x0F, 0x47, 0x1A, 0xE3, 0xEC, 0x8D, 0xBF, 0x96, 0x7B, 0x5C, 0xA2, 0xA1, 0x63, 0x23, 0x4D,
    0xC8, 0x9E, 0x9C, 0x3A, 0x0C, 0x2E, 0xBA, 0x6E, 0x9F, 0x5A, 0xF2, 0x92, 0xF3, 0x49, 0x78, 0xCC,
    0x15, 0xFB, 0x70, 0x75, 0x7F, 0x35, 0x10, 0x03, 0x64, 0x6D, 0xC6, 0x74, 0xD5, 0xB4, 0xEA, 0x09,
    0x76, 0x19, 0xFE, 0x40, 0x12, 0xE0, 0xBD, 0x05, 0xFA, 0x01, 0xF0, 0x2A, 0x5E, 0xA9, 0x56, 0x43,
    0x85, 0x14, 0x89, 0x9B, 0xB0, 0xE5, 0x48, 0x79, 0x97, 0xFC, 0x1E, 0x82, 0x21, 0x8C, 0x1B, 0x5F,
    0x77, 0x54, 0xB2, 0x1D, 0x25, 0x4F, 0x00, 0x46, 0xED, 0x58, 0x52, 0xEB, 0x7E, 0xDA, 0xC9, 0xFD,
    0x30, 0x95, 0x65, 0x3C, 0xB6, 0xE4, 0xBB, 0x7C, 0x0E, 0x50, 0x39, 0x26, 0x32, 0x84, 0x69, 0x93,
    0x37, 0xE7, 0x24, 0xA4, 0xCB, 0x53, 0x0A, 0x87, 0xD9, 0x4C, 0x83, 0x8F, 0xCE, 0x3B, 0x4A, 0xB7,
};

// The G function's four 8-to-32-bit tables, built from the S-boxes at compile time: byte i of
// G's input picks SS_i, whose four bytes are the S-box output under the masks of G.
using SsTable = std::array<uint32_t, 256>;
constexpr uint32_t kM0 = 0xFC, kM1 = 0xF3, kM2 = 0xCF, kM3 = 0x3F;

constexpr uint32_t spread(uint32_t s, uint32_t mask3, uint32_t mask2, uint32_t mask1,
                          uint32_t mask0) {
    return ((s & mask3) << 24) | ((s & mask2) << 16) | ((s & mask1) << 8) | (s & mask0);
}

constexpr SsTable makeSs(const std::array<uint8_t, 256>& sbox, uint32_t mask3, uint32_t mask2,
                         uint32_t mask1, uint32_t mask0) {
    SsTable table{};
    for (std::size_t x = 0; x < table.size(); ++x) {
        table[x] = spread(sbox[x], mask3, mask2, mask1, mask0);
    }
    return table;
}

alignas(64) constexpr SsTable kSs0 = makeSs(kS1, kM3, kM2, kM1, kM0);
alignas(64) constexpr SsTable kSs1 = makeSs(kS2, kM0, kM3, kM2, kM1);
alignas(64) constexpr SsTable kSs2 = makeSs(kS1, kM1, kM0, kM3, kM2);
alignas(64) constexpr SsTable kSs3 = makeSs(kS2, kM2, kM1, kM0, kM3);

// The cipher's inner functions are forced inline so that a whole block, and the CBC chain
// around it, stays in registers.
#define SEED_INLINE [[gnu::always_inline]] inline

SEED_INLINE uint32_t g(uint32_t x) {
    return (kSs0[x & 0xFF] ^ kSs1[(x >> 8) & 0xFF]) ^ (kSs2[(x >> 16) & 0xFF] ^ kSs3[x >> 24]);
}

// Key constants: the golden-ratio word rotated left by the round number.
constexpr std::array<uint32_t, 16> makeKeyConstants() {
    std::array<uint32_t, 16> constants{};
    for (unsigned i = 0; i < constants.size(); ++i) {
        constants[i] = i == 0 ? 0x9E3779B9u : (0x9E3779B9u << i) | (0x9E3779B9u >> (32 - i));
    }
    return constants;
}
constexpr auto kKeyConstants = makeKeyConstants();

SEED_INLINE uint32_t loadBigEndian(const unsigned char* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
           bytes[3];
}

SEED_INLINE void storeBigEndian(unsigned char* bytes, uint32_t word) {
    bytes[0] = static_cast<unsigned char>(word >> 24);
    bytes[1] = static_cast<unsigned char>(word >> 16);
    bytes[2] = static_cast<unsigned char>(word >> 8);
    bytes[3] = static_cast<unsigned char>(word);
}

// One block as four big-endian words.
struct Block {
    uint32_t l0, l1, r0, r1;
};

SEED_INLINE Block loadBlock(const unsigned char* bytes) {
    return {loadBigEndian(bytes), loadBigEndian(bytes + 4), loadBigEndian(bytes + 8),
            loadBigEndian(bytes + 12)};
}

SEED_INLINE void storeBlock(unsigned char* bytes, const Block& b) {
    storeBigEndian(bytes, b.l0);
    storeBigEndian(bytes + 4, b.l1);
    storeBigEndian(bytes + 8, b.r0);
    storeBigEndian(bytes + 12, b.r1);
}

SEED_INLINE Block xorBlocks(const Block& a, const Block& b) {
    return {a.l0 ^ b.l0, a.l1 ^ b.l1, a.r0 ^ b.r0, a.r1 ^ b.r1};
}

// Half-round: (l0, l1) ^= F(r0, r1) under one round's two keys. r0 arrives last from the
// previous round, so it enters the first G input through a single XOR.
SEED_INLINE void halfRound(uint32_t& l0, uint32_t& l1, uint32_t r0, uint32_t r1,
                           const uint32_t* key) {
    const uint32_t c0 = r0 ^ key[0];
    uint32_t d = g(r0 ^ (r1 ^ key[0] ^ key[1]));
    uint32_t c = g(c0 + d);
    d = g(d + c);
    c += d;
    l0 ^= c;
    l1 ^= d;
}

// Rounds alternate sides instead of swapping halves; after sixteen the halves come out swapped.
SEED_INLINE Block encryptBlock(Block b, const uint32_t* k) {
#pragma GCC unroll 8
    for (int i = 0; i < 32; i += 4) {
        halfRound(b.l0, b.l1, b.r0, b.r1, k + i);
        halfRound(b.r0, b.r1, b.l0, b.l1, k + i + 2);
    }
    return {b.r0, b.r1, b.l0, b.l1};
}

SEED_INLINE Block decryptBlock(Block b, const uint32_t* k) {
#pragma GCC unroll 8
    for (int i = 30; i >= 0; i -= 4) {
        halfRound(b.l0, b.l1, b.r0, b.r1, k + i);
        halfRound(b.r0, b.r1, b.l0, b.l1, k + i - 2);
    }
    return {b.r0, b.r1, b.l0, b.l1};
}

// CBC decryption has no chain between blocks, so two run interleaved to overlap their lookups.
SEED_INLINE void decryptBlockPair(Block& a, Block& b, const uint32_t* k) {
#pragma GCC unroll 8
    for (int i = 30; i >= 0; i -= 4) {
        halfRound(a.l0, a.l1, a.r0, a.r1, k + i);
        halfRound(b.l0, b.l1, b.r0, b.r1, k + i);
        halfRound(a.r0, a.r1, a.l0, a.l1, k + i - 2);
        halfRound(b.r0, b.r1, b.l0, b.l1, k + i - 2);
    }
    a = {a.r0, a.r1, a.l0, a.l1};
    b = {b.r0, b.r1, b.l0, b.l1};
}

bool validPadding(const unsigned char* plain, std::size_t length) {
    const unsigned pad = plain[length - 1];
    if (pad < 1 || pad > kSeedBlockSize) {
        return false;
    }
    unsigned mismatch = 0;
    for (std::size_t i = length - pad; i < length; ++i) {
        mismatch |= plain[i] ^ pad;
    }
    return mismatch == 0;
}

}  // namespace

void SeedRoundKey(SeedRoundKeys& roundKeys, const unsigned char* key) {
    uint32_t a = loadBigEndian(key);
    uint32_t b = loadBigEndian(key + 4);
    uint32_t c = loadBigEndian(key + 8);
    uint32_t d = loadBigEndian(key + 12);
    for (std::size_t i = 0; i < kKeyConstants.size(); ++i) {
        roundKeys[2 * i] = g(a + c - kKeyConstants[i]);
        roundKeys[2 * i + 1] = g(b - d + kKeyConstants[i]);
        if (i % 2 == 0) {
            // A||B rotated right by 8 bits
            const uint32_t oldA = a;
            a = (a >> 8) | (b << 24);
            b = (b >> 8) | (oldA << 24);
        } else {
            // C||D rotated left by 8 bits
            const uint32_t oldC = c;
            c = (c << 8) | (d >> 24);
            d = (d << 8) | (oldC >> 24);
        }
    }
}

void SeedEncrypt(unsigned char* block, const SeedRoundKeys& roundKeys) {
    storeBlock(block, encryptBlock(loadBlock(block), roundKeys.data()));
}

void SeedDecrypt(unsigned char* block, const SeedRoundKeys& roundKeys) {
    storeBlock(block, decryptBlock(loadBlock(block), roundKeys.data()));
}

namespace ztutils {

int SEED_CBC_PKCS5_ENCRYPT(const unsigned char* key, const unsigned char* iv,
                           const unsigned char* plaintext, std::size_t length, unsigned char* out) {
    if (key == nullptr || iv == nullptr || out == nullptr || (plaintext == nullptr && length > 0) ||
        length >= kSeedMaxPlaintext) {
        return kSeedCbcRejected;
    }
    SeedRoundKeys keys;
    SeedRoundKey(keys, key);
    Block chain = loadBlock(iv);
    const std::size_t whole = length / kSeedBlockSize * kSeedBlockSize;
    for (std::size_t offset = 0; offset < whole; offset += kSeedBlockSize) {
        chain = encryptBlock(xorBlocks(loadBlock(plaintext + offset), chain), keys.data());
        storeBlock(out + offset, chain);
    }
    // The last block carries the rest and p bytes of value p, p in 1..16.
    unsigned char last[kSeedBlockSize];
    const std::size_t rest = length - whole;
    const auto pad = static_cast<unsigned char>(kSeedBlockSize - rest);
    if (rest > 0) {
        std::memcpy(last, plaintext + whole, rest);
    }
    std::memset(last + rest, pad, pad);
    storeBlock(out + whole, encryptBlock(xorBlocks(loadBlock(last), chain), keys.data()));
    return static_cast<int>(whole + kSeedBlockSize);
}

int SEED_CBC_PKCS5_DECRYPT(const unsigned char* key, const unsigned char* iv,
                           const unsigned char* ciphertext, std::size_t length,
                           unsigned char* out) {
    if (key == nullptr || iv == nullptr || ciphertext == nullptr || out == nullptr || length == 0 ||
        length % kSeedBlockSize != 0 || length > kSeedMaxCiphertext) {
        return kSeedCbcRejected;
    }
    SeedRoundKeys keys;
    SeedRoundKey(keys, key);
    Block chain = loadBlock(iv);
    std::size_t offset = 0;
    for (; offset + 2 * kSeedBlockSize <= length; offset += 2 * kSeedBlockSize) {
        const Block first = loadBlock(ciphertext + offset);
        const Block second = loadBlock(ciphertext + offset + kSeedBlockSize);
        Block a = first;
        Block b = second;
        decryptBlockPair(a, b, keys.data());
        storeBlock(out + offset, xorBlocks(a, chain));
        storeBlock(out + offset + kSeedBlockSize, xorBlocks(b, first));
        chain = second;
    }
    if (offset < length) {
        storeBlock(out + offset,
                   xorBlocks(decryptBlock(loadBlock(ciphertext + offset), keys.data()), chain));
    }
    if (!validPadding(out, length)) {
        std::memset(out, 0, length);
        return kSeedCbcRejected;
    }
    return static_cast<int>(length - out[length - 1]);
}

}  // namespace ztutils

}  // namespace gridora
