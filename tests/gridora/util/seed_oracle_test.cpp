// OpenSSL as an independent implementation of SEED-CBC and base64: same inputs, same bytes.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>
#include <random>
#include <vector>

#include "gridora/util/base64.h"
#include "gridora/util/seed.h"

namespace zt = gridora::ztutils;
using Bytes = std::vector<unsigned char>;

namespace {

class OpenSslSeed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        legacy_ = OSSL_PROVIDER_load(nullptr, "legacy");
        default_ = OSSL_PROVIDER_load(nullptr, "default");
        cipher_ = EVP_CIPHER_fetch(nullptr, "SEED-CBC", nullptr);
    }
    static void TearDownTestSuite() {
        EVP_CIPHER_free(cipher_);
        OSSL_PROVIDER_unload(default_);
        OSSL_PROVIDER_unload(legacy_);
    }
    void SetUp() override { ASSERT_NE(cipher_, nullptr) << "OpenSSL's legacy provider is missing"; }

    static Bytes run(bool encrypt, const Bytes& key, const Bytes& iv, const Bytes& in) {
        const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(
            EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
        Bytes out(in.size() + 32);
        int head = 0;
        int tail = 0;
        const bool ok = EVP_CipherInit_ex2(ctx.get(), cipher_, key.data(), iv.data(),
                                           encrypt ? 1 : 0, nullptr) == 1 &&
                        EVP_CipherUpdate(ctx.get(), out.data(), &head, in.data(),
                                         static_cast<int>(in.size())) == 1 &&
                        EVP_CipherFinal_ex(ctx.get(), out.data() + head, &tail) == 1;
        EXPECT_TRUE(ok);
        out.resize(static_cast<std::size_t>(head) + static_cast<std::size_t>(tail));
        return out;
    }

    static inline OSSL_PROVIDER* legacy_ = nullptr;
    static inline OSSL_PROVIDER* default_ = nullptr;
    static inline EVP_CIPHER* cipher_ = nullptr;
};

Bytes randomBytes(std::mt19937& random, std::size_t length) {
    Bytes bytes(length);
    for (auto& byte : bytes) {
        byte = static_cast<unsigned char>(random());
    }
    return bytes;
}

}  // namespace

TEST_F(OpenSslSeed, CbcCiphertextsAreByteIdentical) {
    std::mt19937 random(2024);
    std::uniform_int_distribution<std::size_t> lengths(0, 2000);
    for (int round = 0; round < 300; ++round) {
        const Bytes key = randomBytes(random, 16);
        const Bytes iv = randomBytes(random, 16);
        const Bytes plain =
            randomBytes(random, round < 40 ? static_cast<std::size_t>(round) : lengths(random));

        Bytes ours(plain.size() + 16);
        const int written = zt::SEED_CBC_PKCS5_ENCRYPT(key.data(), iv.data(), plain.data(),
                                                       plain.size(), ours.data());
        ASSERT_GT(written, 0);
        ours.resize(static_cast<std::size_t>(written));
        ASSERT_EQ(ours, run(true, key, iv, plain)) << "length " << plain.size();
        ASSERT_EQ(run(false, key, iv, ours), plain) << "length " << plain.size();
    }
}

TEST(OpenSslBase64, EncodingsAreByteIdentical) {
    std::mt19937 random(99);
    for (std::size_t length = 0; length < 600; length += 1 + length / 8) {
        const Bytes bytes = randomBytes(random, length);
        std::string theirs(4 * ((length + 2) / 3) + 1, '\0');
        theirs.resize(static_cast<std::size_t>(
            EVP_EncodeBlock(reinterpret_cast<unsigned char*>(theirs.data()), bytes.data(),
                            static_cast<int>(length))));
        ASSERT_EQ(gridora::base64_encode(bytes.data(), bytes.size()), theirs);
        ASSERT_EQ(gridora::base64_decode(theirs), std::string(bytes.begin(), bytes.end()));
    }
}
