#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "gridora/util/seed.h"

namespace zt = gridora::ztutils;
using gridora::kSeedBlockSize;
using gridora::SeedRoundKeys;
using Bytes = std::vector<unsigned char>;

namespace {

Bytes fromHex(std::string_view hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(
            static_cast<unsigned char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

const Bytes kKey = fromHex("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
const Bytes kIv = fromHex("00112233445566778899aabbccddeeff");

// CBC over whole blocks with no padding of its own, to build ciphertexts with chosen padding.
Bytes cbcEncryptRaw(const Bytes& plain) {
    SeedRoundKeys keys;
    gridora::SeedRoundKey(keys, kKey.data());
    Bytes out = plain;
    Bytes chain = kIv;
    for (std::size_t offset = 0; offset < out.size(); offset += kSeedBlockSize) {
        for (std::size_t i = 0; i < kSeedBlockSize; ++i) {
            out[offset + i] ^= chain[i];
        }
        gridora::SeedEncrypt(&out[offset], keys);
        chain.assign(out.begin() + static_cast<long>(offset),
                     out.begin() + static_cast<long>(offset + kSeedBlockSize));
    }
    return out;
}

int decrypt(const Bytes& cipher, Bytes& out) {
    out.assign(cipher.size() + 1, 0xAA);
    return zt::SEED_CBC_PKCS5_DECRYPT(kKey.data(), kIv.data(), cipher.data(), cipher.size(),
                                      out.data());
}

}  // namespace

TEST(Seed, StandardTestVectors) {
    struct Vector {
        const char *key, *plain, *cipher;
    };
    const Vector vectors[] = {
        {"00000000000000000000000000000000", "000102030405060708090a0b0c0d0e0f",
         "5ebac6e0054e166819aff1cc6d346cdb"},
        {"000102030405060708090a0b0c0d0e0f", "00000000000000000000000000000000",
         "c11f22f20140505084483597e4370f43"},
        {"4706480851e61be85d74bfb3fd956185", "83a2f8a288641fb9a4e9a5cc2f131c7d",
         "ee54d13ebcae706d226bc3142cd40d4a"},
        {"28dbc3bc49ffd87dcfa509b11d422be7", "b41e6be2eba84a148e2eed84593c5ec7",
         "9b9b7bfcd1813cb95d0b3618f40f5122"},
    };
    for (const auto& v : vectors) {
        SeedRoundKeys keys;
        gridora::SeedRoundKey(keys, fromHex(v.key).data());
        Bytes block = fromHex(v.plain);
        gridora::SeedEncrypt(block.data(), keys);
        EXPECT_EQ(block, fromHex(v.cipher)) << v.key;
        gridora::SeedDecrypt(block.data(), keys);
        EXPECT_EQ(block, fromHex(v.plain)) << v.key;
    }
}

TEST(SeedCbc, RoundTripsEveryLengthUpTo100) {
    std::mt19937 random(11);
    for (std::size_t length = 0; length <= 100; ++length) {
        Bytes plain(length);
        for (auto& byte : plain) {
            byte = static_cast<unsigned char>(random());
        }
        Bytes cipher(length + kSeedBlockSize);
        const int written = zt::SEED_CBC_PKCS5_ENCRYPT(kKey.data(), kIv.data(), plain.data(),
                                                       length, cipher.data());
        ASSERT_EQ(written, static_cast<int>((length / 16 + 1) * 16)) << length;
        cipher.resize(static_cast<std::size_t>(written));
        Bytes out;
        ASSERT_EQ(decrypt(cipher, out), static_cast<int>(length));
        out.resize(length);
        EXPECT_EQ(out, plain) << length;
    }
}

TEST(SeedCbc, PlaintextSizeLimit) {
    Bytes plain(zt::kSeedMaxPlaintext, 'x');
    Bytes cipher(zt::kSeedMaxPlaintext + kSeedBlockSize);
    EXPECT_EQ(zt::SEED_CBC_PKCS5_ENCRYPT(kKey.data(), kIv.data(), plain.data(), plain.size(),
                                         cipher.data()),
              zt::kSeedCbcRejected);
    EXPECT_EQ(zt::SEED_CBC_PKCS5_ENCRYPT(kKey.data(), kIv.data(), plain.data(), plain.size() - 1,
                                         cipher.data()),
              static_cast<int>(zt::kSeedMaxPlaintext));
}

TEST(SeedCbc, MalformedCiphertextsAreRejected) {
    auto withPadding = [](std::size_t blocks, std::vector<unsigned char> tail) {
        Bytes plain(blocks * kSeedBlockSize, 'p');
        std::copy(tail.begin(), tail.end(), plain.end() - static_cast<long>(tail.size()));
        return cbcEncryptRaw(plain);
    };
    struct Case {
        const char* what;
        Bytes cipher;
    };
    const Case cases[] = {
        {"empty", Bytes{}},
        {"not whole blocks", Bytes(17, 1)},
        {"short block", Bytes(15, 1)},
        {"over the size limit", withPadding(zt::kSeedMaxCiphertext / 16 + 1, {1})},
        {"pad byte 0", withPadding(1, {0})},
        {"pad byte 17", withPadding(2, {17})},
        {"pad bytes differ", withPadding(1, {3, 2, 3})},
        {"pad longer than its block run", withPadding(1, {4, 4, 3, 4})},
    };
    for (const auto& c : cases) {
        Bytes out;
        EXPECT_EQ(decrypt(c.cipher, out), zt::kSeedCbcRejected) << c.what;
        for (std::size_t i = 0; i < c.cipher.size(); ++i) {
            ASSERT_NE(out[i], 'p') << c.what << ": plaintext left in the output";
        }
        EXPECT_EQ(out.back(), 0xAA) << c.what << ": wrote past the ciphertext's length";
    }

    Bytes out;
    EXPECT_EQ(decrypt(withPadding(zt::kSeedMaxCiphertext / 16,
                                  {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16}),
                      out),
              static_cast<int>(zt::kSeedMaxCiphertext - 16))
        << "the largest ciphertext is accepted";
    EXPECT_EQ(decrypt(withPadding(1, {2, 2}), out), 14);
}
