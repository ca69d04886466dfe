#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A session token: who the holder is (player and session) and until when, signed with the
// gateways' shared secret (HMAC-SHA256), so that any gateway checks it without asking anyone.
// "PLAYER.SESSION.EXPIRY.MAC", the expiry in seconds since the epoch, the MAC in hexadecimal.
namespace gridora::gateway {

struct TokenClaims {
    std::string player;
    std::string session;
    int64_t expiresAt = 0;
};

class TokenSigner {
public:
    // The shortest secret taken: a key of 256 bits, as the MAC's.
    static constexpr std::size_t kMinSecretBytes = 32;

    // None for a secret shorter than kMinSecretBytes.
    static std::optional<TokenSigner> withSecret(std::string secret);

    std::string sign(const TokenClaims& claims) const;
    // The claims of a token signed with this secret that has not expired at now.
    std::optional<TokenClaims> verify(std::string_view token,
                                      std::chrono::system_clock::time_point now) const;

private:
    explicit TokenSigner(std::string secret) : secret_(std::move(secret)) {}
    std::string mac(std::string_view message) const;

    std::string secret_;
};

// A device key as the server keeps it, its SHA-256 digest in hexadecimal: a copy of the
// server's data signs nobody in.
std::string keyDigest(std::string_view key);

// The secret of the file at path (its first line), or of the environment variable name when
// the path is empty; none when neither holds one.
std::optional<std::string> loadSecret(const std::string& path, const char* variable);

}  // namespace gridora::gateway
