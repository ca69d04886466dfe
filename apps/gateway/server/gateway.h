#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "apps/gateway/store/redis_connection.h"
#include "apps/gateway/wire/wire.h"

// The game-service gateway: it holds each game's one WebSocket-over-TLS connection, checks who
// is on it (the device's key at hello, the signed token at resume), speaks for its player to the
// server and pushes to it what is meant for it. It keeps nothing that the server does not, so
// gateways run side by side and one that restarts loses no match.
namespace gridora::gateway {

struct GatewayLimits {
    std::size_t frameBytes = wire::kMaxFrameBytes;
    // A player's frames a second, and how many it may send at once after a quiet while.
    double framesPerSecond = wire::kFramesPerSecond;
    double burst = wire::kFrameBurst;
    int connectionsPerAddress = 64;
    // Commands taken from a connection and not run yet.
    std::size_t pendingPerConnection = 64;
    // Frames waiting to be written to a game that does not read them.
    std::size_t queuedFramesOut = 1024;
};

// The waits between attempts to reach a Redis server that went away: doubling from first to
// last.
struct RedisRetry {
    static constexpr std::chrono::milliseconds kFirst{100};
    static constexpr std::chrono::milliseconds kLast{2000};
    static std::chrono::milliseconds after(std::chrono::milliseconds wait) {
        return std::min(wait * 2, kLast);
    }
};

struct GatewaySettings {
    std::string listenHost = "127.0.0.1";
    int port = 0;  // a free one
    std::string certificateFile;
    std::string keyFile;
    std::string secret;  // signs the session tokens; at least TokenSigner::kMinSecretBytes
    RedisAddress redis;
    int ioThreads = 2;
    // Threads with a server connection each, that run the sessions' work.
    int shards = 4;
    std::chrono::seconds tokenLife{std::chrono::hours(12)};
    // A presence lapses this long after its last renewal; it is renewed every renewEvery, and
    // the opponents' are looked at as often.
    std::chrono::milliseconds presenceLife{30000};
    std::chrono::milliseconds renewEvery{10000};
    // How long a session whose connection dropped waits for its game to come back.
    std::chrono::milliseconds resumeGrace{10000};
    // Longer than a server's stall that costs the games nothing but delay.
    std::chrono::milliseconds redisReplyTimeout{60000};
    std::chrono::milliseconds redisConnectTimeout{2000};
    std::chrono::milliseconds handshakeTimeout{10000};
    // A connection silent this long, pings unanswered, is gone.
    std::chrono::milliseconds idleTimeout{30000};
    GatewayLimits limits;
};

class Gateway {
public:
    // Listening, subscribed and connected to the server; null with the problem otherwise.
    static std::unique_ptr<Gateway> start(GatewaySettings settings, std::string& problem);
    // Ends every connection as a crash would: the sessions stay in the server for a resume.
    ~Gateway();
    Gateway(const Gateway&) = delete;
    Gateway& operator=(const Gateway&) = delete;

    int port() const;
    const std::string& id() const;
    std::size_t connections() const;

    struct Impl;

private:
    explicit Gateway(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace gridora::gateway
