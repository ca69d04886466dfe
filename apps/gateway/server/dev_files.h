#pragma once

#include <filesystem>
#include <string>

// The files a gateway needs in development, made on first use in a folder of the developer's:
// a self-signed certificate for "localhost" and 127.0.0.1 (which the games trust as their CA
// file), its private key, the token secret and the Redis password. Files already there are
// kept, so a folder made once goes on serving.
namespace gridora::gateway {

struct DevelopmentFiles {
    std::filesystem::path certificate;
    std::filesystem::path key;
    std::filesystem::path secret;
    std::filesystem::path redisPassword;

    static DevelopmentFiles in(const std::filesystem::path& folder);
};

// Makes what is missing; an empty problem on success, else what went wrong.
std::string makeDevelopmentFiles(const DevelopmentFiles& files);

}  // namespace gridora::gateway
