#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Games by the thousand for the gateway's benchmarks: each player is one WebSocket-over-TLS
// connection on loopback that says hello and signs in, then sends what the benchmark tells it
// and hands each answer it receives to the benchmark. A few threads with an event loop each
// carry all the players; handshakes resume the gateway's TLS session where they can.
namespace gridora::bench {

using LoadClock = std::chrono::steady_clock;

// A player's device id, device key and name follow from its index; the name tells the index
// back, so that a player learns from "setopp" which player it plays.
std::string loadPlayerName(std::size_t player);
std::optional<std::size_t> loadPlayerOfName(std::string_view name);

// An answer of the game-service channel as a player received it.
struct LoadAnswer {
    std::string command;   // "onsetdata", "onmessage", ...
    std::string message;   // its ret_msg
    bool relayed = false;  // a peer message relayed through its match
    LoadClock::time_point received;
};

struct LoadSettings {
    std::string caFile;  // the gateway's certificate, trusted as the authority
    // Players are numbered from here, so that clients in several processes are different players.
    std::size_t firstPlayer = 0;
    int threads = 4;
    // Players connect from 127.0.0.1 to 127.0.0.N in turn: one address reaches one gateway
    // from some 28,000 ports only.
    int sourceAddresses = 1;
    // Handshakes under way per thread: more would overflow the gateway's listen queue, and a
    // dropped connection attempt costs a second.
    std::size_t handshakesPerThread = 128;
};

class LoadClient {
public:
    // Runs on the player's thread, for each answer after it signed in.
    using AnswerHandler = std::function<void(std::size_t player, const LoadAnswer& answer)>;

    LoadClient(LoadSettings settings, AnswerHandler onAnswer);
    // Ends every connection as a crash would.
    ~LoadClient();
    LoadClient(const LoadClient&) = delete;
    LoadClient& operator=(const LoadClient&) = delete;

    // Adds count players, each connected to the next of ports in turn, greeted and signed in;
    // how many of them signed in within patience. Players are numbered from firstPlayer in the
    // order they are added: the handler and send() name them by that number.
    std::size_t addSignedIn(std::size_t count, const std::vector<int>& ports,
                            std::chrono::milliseconds patience);
    std::size_t size() const;
    // Signed-in connections that the gateway ended since.
    std::size_t dropped() const;

    // The player sends a command of the channel (its JSON text), which compose makes on the
    // player's thread at the moment of sending, so that a time stamp in it is that moment.
    void send(std::size_t player, std::function<std::string()> compose);
    // Returns once each thread has run what was posted to it before: what the handlers wrote
    // until then is seen by the caller.
    void sync();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace gridora::bench
