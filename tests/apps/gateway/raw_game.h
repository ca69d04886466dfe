#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "apps/gateway/wire/wire.h"

// A game's connection to a gateway at the level of its frames, for the tests that speak the
// wire protocol themselves: the well-behaved steps, and what a hostile client sends.
namespace gridora::gateway::testing {

class RawGame {
public:
    // Connected and through the handshakes, trusting caFile; null when that failed.
    static std::unique_ptr<RawGame> connect(int port, const std::string& caFile);
    ~RawGame();
    RawGame(const RawGame&) = delete;
    RawGame& operator=(const RawGame&) = delete;

    bool send(const std::string& text);
    bool send(const wire::ClientFrame& frame) { return send(wire::frameText(frame)); }
    // The next frame; none when the connection ended or nothing came in time.
    std::optional<wire::ServerFrame> next(
        std::chrono::milliseconds patience = std::chrono::seconds(20));
    // The next answer of the channel whose text holds part, skipping the others.
    std::optional<wire::Answer> answerWith(
        const std::string& part, std::chrono::milliseconds patience = std::chrono::seconds(20));
    // Whether the gateway ended the connection (read fails) within patience.
    bool closedWithin(std::chrono::milliseconds patience);
    // Ends the connection without a close frame, as a crash.
    void drop();
    // Ends it with a normal close: the player left.
    void leave();

    struct Impl;

private:
    explicit RawGame(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace gridora::gateway::testing
