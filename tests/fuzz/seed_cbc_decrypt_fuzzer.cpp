// Arbitrary ciphertexts (the first 32 bytes are key and iv) through SEED_CBC_PKCS5_DECRYPT: the
// result is an error or a length inside the ciphertext, and an accepted plaintext encrypts back
// to the same ciphertext.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gridora/util/seed.h"

namespace zt = gridora::ztutils;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 32) {
        return 0;
    }
    const uint8_t* key = data;
    const uint8_t* iv = data + 16;
    // An exactly sized heap copy lets ASan see any read past the ciphertext.
    const std::vector<unsigned char> cipher(data + 32, data + size);
    std::vector<unsigned char> plain(cipher.size());
    const int length =
        zt::SEED_CBC_PKCS5_DECRYPT(key, iv, cipher.data(), cipher.size(), plain.data());
    if (length == zt::kSeedCbcRejected) {
        return 0;
    }
    if (length < 0 || static_cast<size_t>(length) >= cipher.size() ||
        cipher.size() - static_cast<size_t>(length) > 16) {
        std::abort();
    }
    if (static_cast<size_t>(length) < zt::kSeedMaxPlaintext) {
        std::vector<unsigned char> again(cipher.size());
        const int written = zt::SEED_CBC_PKCS5_ENCRYPT(key, iv, plain.data(),
                                                       static_cast<size_t>(length), again.data());
        if (written != static_cast<int>(cipher.size()) || again != cipher) {
            std::abort();
        }
    }
    return 0;
}
