#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace gridora {

// The SEED block cipher: 128-bit blocks and keys, 16 rounds, bytes in the standard's order.
inline constexpr std::size_t kSeedBlockSize = 16;
using SeedRoundKeys = std::array<uint32_t, 32>;

void SeedRoundKey(SeedRoundKeys& roundKeys, const unsigned char* key);
// Both work in place on one 16-byte block.
void SeedEncrypt(unsigned char* block, const SeedRoundKeys& roundKeys);
void SeedDecrypt(unsigned char* block, const SeedRoundKeys& roundKeys);

namespace ztutils {

// Plaintexts must be shorter than this; their padded form is at most this long.
inline constexpr std::size_t kSeedMaxPlaintext = 10240;
inline constexpr std::size_t kSeedMaxCiphertext = 102400;
inline constexpr int kSeedCbcRejected = -1;

// SEED in CBC mode with PKCS#5 padding (p bytes of value p, p in 1..16). key and iv are 16
// bytes. Encryption writes length + 16 - length % 16 bytes to out and returns that count.
int SEED_CBC_PKCS5_ENCRYPT(const unsigned char* key, const unsigned char* iv,
                           const unsigned char* plaintext, std::size_t length, unsigned char* out);
// Decryption writes length bytes to out and returns the plaintext length without the padding.
// A ciphertext that is empty, not whole blocks, longer than kSeedMaxCiphertext, or whose
// padding is not valid is rejected with kSeedCbcRejected and no plaintext left in out; so are
// null pointers and, for encryption, plaintexts of kSeedMaxPlaintext bytes or more.
int SEED_CBC_PKCS5_DECRYPT(const unsigned char* key, const unsigned char* iv,
                           const unsigned char* ciphertext, std::size_t length, unsigned char* out);

}  // namespace ztutils

}  // namespace gridora
