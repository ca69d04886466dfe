// Bytes as a game or another gateway sends them to a gateway: a wire frame from a game, a push
// from the server's channel, or a session token. Whatever comes, what is taken reads back the
// same when written again (within the frame limit: escapes make a written frame longer than the
// text it came from), and nothing else is taken.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "apps/gateway/server/session_token.h"
#include "apps/gateway/store/pushes.h"
#include "apps/gateway/wire/wire.h"

namespace {

void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

void clientFrame(std::string_view text) {
    if (const auto frame = gridora::gateway::wire::parseClientFrame(text)) {
        const std::string written = gridora::gateway::wire::frameText(*frame);
        const auto again = gridora::gateway::wire::parseClientFrame(written);
        check(written.size() > gridora::gateway::wire::kMaxFrameBytes ||
              (again && gridora::gateway::wire::frameText(*again) == written));
    }
}

void serverFrame(std::string_view text) {
    if (const auto frame = gridora::gateway::wire::parseServerFrame(text)) {
        const std::string written = gridora::gateway::wire::frameText(*frame);
        const auto again = gridora::gateway::wire::parseServerFrame(written);
        check(written.size() > gridora::gateway::wire::kMaxFrameBytes ||
              (again && gridora::gateway::wire::frameText(*again) == written));
    }
}

void push(std::string_view text) {
    if (const auto read = gridora::gateway::parsePush(text)) {
        check(gridora::gateway::pushText(*read) == text);
    }
}

void token(std::string_view text) {
    static const auto signer = gridora::gateway::TokenSigner::withSecret(std::string(32, 's'));
    const auto claims = signer->verify(text, std::chrono::system_clock::now());
    check(!claims || signer->sign(*claims) == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
        case 0:
            clientFrame(text);
            break;
        case 1:
            serverFrame(text);
            break;
        case 2:
            push(text);
            break;
        default:
            token(text);
            break;
    }
    return 0;
}
