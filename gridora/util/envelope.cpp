#include "gridora/util/envelope.h"

#include <json/writer.h>

#include <array>
#include <cstring>
#include <mutex>
#include <vector>

#include "gridora/util/base64.h"
#include "gridora/util/seed.h"

namespace gridora {

namespace {

using KeyBytes = std::array<unsigned char, kEnvelopeKeySize>;

// The build's default envelope key, shared with the server.
constexpr std::string_view kDefaultEnvelopeKey = "5081726354908172";
static_assert(kDefaultEnvelopeKey.size() == kEnvelopeKeySize);

constexpr KeyBytes kZeroIv{};

// Base64 text longer than this decodes to more than the largest accepted ciphertext.
constexpr std::size_t kMaxEnvelopeChars = (ztutils::kSeedMaxCiphertext / 3 + 1) * 4;

KeyBytes toKeyBytes(std::string_view key) {
    KeyBytes bytes{};
    std::memcpy(bytes.data(), key.data(), bytes.size());
    return bytes;
}

struct KeySetting {
    std::mutex mutex;
    KeyBytes key = toKeyBytes(kDefaultEnvelopeKey);
};

KeySetting& keySetting() {
    static KeySetting setting;
    return setting;
}

KeyBytes currentKey() {
    KeySetting& setting = keySetting();
    const std::lock_guard lock(setting.mutex);
    return setting.key;
}

}  // namespace

bool setEnvelopeKey(std::string_view key) {
    if (key.size() != kEnvelopeKeySize) {
        return false;
    }
    KeySetting& setting = keySetting();
    const std::lock_guard lock(setting.mutex);
    setting.key = toKeyBytes(key);
    return true;
}

void resetEnvelopeKey() {
    setEnvelopeKey(kDefaultEnvelopeKey);
}

std::string makeJsonData(const Json::Value& value) {
    const std::string text = Json::StyledWriter().write(value);
    std::vector<unsigned char> cipher(text.size() + kSeedBlockSize);
    const KeyBytes key = currentKey();
    const int written = ztutils::SEED_CBC_PKCS5_ENCRYPT(
        key.data(), kZeroIv.data(), reinterpret_cast<const unsigned char*>(text.data()),
        text.size(), cipher.data());
    if (written < 0) {
        return {};
    }
    return base64_encode(cipher.data(), static_cast<std::size_t>(written));
}

std::string decriptJsonData(std::string_view envelope) {
    // Decoding a bounded prefix keeps the memory bounded; anything longer is rejected anyway.
    const std::string cipher = base64_decode(envelope.substr(0, kMaxEnvelopeChars));
    if (cipher.empty() || cipher.size() > ztutils::kSeedMaxCiphertext) {
        return {};
    }
    std::string text(cipher.size(), '\0');
    const KeyBytes key = currentKey();
    const int length = ztutils::SEED_CBC_PKCS5_DECRYPT(
        key.data(), kZeroIv.data(), reinterpret_cast<const unsigned char*>(cipher.data()),
        cipher.size(), reinterpret_cast<unsigned char*>(text.data()));
    if (length < 0) {
        return {};
    }
    text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace gridora
