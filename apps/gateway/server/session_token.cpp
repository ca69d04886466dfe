/*
 * Issues and checks signed session tokens, and reads the secret they are signed with. sign() joins
 * the claims with dots and appends their MAC; verify() recomputes that MAC over all that precedes
 * the last dot and reads the claims only once it matches. A signer holds nothing but its secret,
 * so a token is accepted wherever the same secret is loaded.
 */
#include "apps/gateway/server/session_token.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <charconv>
#include <cstdlib>
#include <fstream>

#include "apps/gateway/store/service_keys.h"

namespace gridora::gateway {

namespace {

constexpr std::size_t kMacHexDigits = 64;

std::string hexOf(const unsigned char* bytes, std::size_t length) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0xf];
    }
    return hex;
}

// The whole text must be one positive decimal number: "100" gives 100, while "", "0", "12x" and
// "100.5" give none. A token with an extra dot before its MAC therefore fails here too.
std::optional<int64_t> secondsOf(std::string_view text) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value <= 0) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::string keyDigest(std::string_view key) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(key.data()), key.size(), digest);
    return hexOf(digest, sizeof digest);
}

std::optional<TokenSigner> TokenSigner::withSecret(std::string secret) {
    if (secret.size() < kMinSecretBytes) {
        return std::nullopt;
    }
    return TokenSigner(std::move(secret));
}

std::string TokenSigner::mac(std::string_view message) const {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), secret_.data(), static_cast<int>(secret_.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length);
    return hexOf(digest, length);
}

std::string TokenSigner::sign(const TokenClaims& claims) const {
    const std::string message =
        claims.player + "." + claims.session + "." + std::to_string(claims.expiresAt);
    return message + "." + mac(message);
}

std::optional<TokenClaims> TokenSigner::verify(std::string_view token,
                                               std::chrono::system_clock::time_point now) const {
    const auto lastDot = token.rfind('.');
    if (lastDot == std::string_view::npos || token.size() - lastDot - 1 != kMacHexDigits) {
        return std::nullopt;
    }
    const std::string_view message = token.substr(0, lastDot);
    const std::string expected = mac(message);
    // Takes the same time wherever the first difference lies, so the timing does not reveal how
    // many digits matched. Both sides have 64 characters: the check above ensures the token's, and
    // 32 digest bytes in hexadecimal make the other.
    if (CRYPTO_memcmp(expected.data(), token.data() + lastDot + 1, kMacHexDigits) != 0) {
        return std::nullopt;
    }
    const auto first = message.find('.');
    const auto second = message.find('.', first == std::string_view::npos ? 0 : first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) {
        return std::nullopt;
    }
    TokenClaims claims{std::string(message.substr(0, first)),
                       std::string(message.substr(first + 1, second - first - 1)), 0};
    const std::optional<int64_t> expiry = secondsOf(message.substr(second + 1));
    const int64_t nowSeconds =
        std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    // The expiry second itself is too late: with expiry 100, a clock at 99.9 s is cut to 99 and
    // passes, one at 100.0 s does not.
    if (!expiry || *expiry <= nowSeconds || !keys::isToken(claims.player) ||
        !keys::isToken(claims.session)) {
        return std::nullopt;
    }
    claims.expiresAt = *expiry;
    return claims;
}

// A given path rules out the environment: an unreadable or empty file gives none instead of
// falling back to the variable. The minimum length is checked in withSecret(), not here.
std::optional<std::string> loadSecret(const std::string& path, const char* variable) {
    std::string secret;
    if (!path.empty()) {
        std::ifstream in(path);
        if (!in || !std::getline(in, secret)) {
            return std::nullopt;
        }
    } else if (const char* value = std::getenv(variable); value != nullptr) {
        secret = value;
    }
    // getline() removes the newline but leaves the '\r' of a CRLF file, which would otherwise
    // become part of the key and change the MACs.
    while (!secret.empty() && (secret.back() == '\r' || secret.back() == ' ')) {
        secret.pop_back();
    }
    if (secret.empty()) {
        return std::nullopt;
    }
    return secret;
}

}  // namespace gridora::gateway
