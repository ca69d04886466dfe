#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// What a game and the gateway say to each other over their one WebSocket: one JSON object per
// text frame, named by its "op". The game signs in with its device identity (hello) and gets a
// signed session token (welcome); after a dropped connection it comes back with that token and
// the last relayed message it saw (resume), and the gateway carries on from there. In between the
// game sends the library's commands as they are (command), numbered, and the gateway says which
// it has run (taken, and again in the welcome of a resume), so that the game sends again what a
// dropped connection may have lost; it pushes the channel's answers (answer) and the texts the
// service shows the player (show). A frame the gateway will not take ends the connection with a
// refusal that says why.
namespace gridora::gateway::wire {

// The largest frame either side reads; a peer message is at most 4 KiB before its envelopes.
inline constexpr std::size_t kMaxFrameBytes = 16 * 1024;

// How many frames a second a gateway takes from a game by default, and how many at once after a
// quiet while; a game keeps under it.
inline constexpr double kFramesPerSecond = 20;
inline constexpr double kFrameBurst = 40;

// Frames over time: refilled at rate, at most burst at once.
class FrameBudget {
public:
    using Clock = std::chrono::steady_clock;
    FrameBudget(double rate, double burst);
    // Takes one frame's share; false when there is none now.
    bool take();
    // How long until there is a share.
    Clock::duration untilNext() const;

private:
    void refill();

    double rate_;
    double burst_;
    double tokens_;
    Clock::time_point last_ = Clock::now();
};

// Where a gateway listens, as a game dials it and the gateway's own flags name it.
struct HostPort {
    std::string host;
    int port = 0;
};
// "HOST:PORT" or "[V6]:PORT", the port from lowestPort to 65535 (0 lets a listener take any free
// one); none for text that is not one.
std::optional<HostPort> parseHostPort(std::string_view text, int lowestPort = 1);

// A device id, a device key or a session id: 32 lower-case hexadecimal digits.
bool isToken(std::string_view text);

// An answer of the game-service channel, as the library reads it: {"command", "ret_code",
// "ret_msg"} in the styled writer's text; a room event is an "onsetdata" answer whose message is
// {"setdatacom": name}.
std::string channelAnswer(std::string_view command, std::string_view code,
                          std::string_view message);
std::string roomEventAnswer(std::string_view name);

// --- game to gateway ---------------------------------------------------------------------------

struct Hello {
    std::string device;  // the device's profile id
    std::string key;     // the device's secret; the first sign-in of a device registers it
    std::string name;    // the player's name as shown to others
    std::string invite;  // the name "googleinvite" invites; empty: the last opponent
};

struct Resume {
    std::string token;  // the last welcome's
    std::string name;
    std::string invite;
    std::string match;  // the match of the last relayed message seen, and that message's entry
    std::string seen;
};

struct Command {
    std::string text;  // one command of the game-service channel, a JSON text
    // From 1 up, one more for each command of the session; a command the session has run
    // already is not run again. 0: not numbered.
    uint64_t seq = 0;
};

using ClientFrame = std::variant<Hello, Resume, Command>;

std::string frameText(const ClientFrame& frame);
// None for a text that is not one of the frames above with all its members of the right kind.
std::optional<ClientFrame> parseClientFrame(std::string_view text);

// --- gateway to game ---------------------------------------------------------------------------

struct Welcome {
    std::string token;
    bool resumed = false;  // the session and its match went on; false: a new session
    uint64_t taken = 0;    // the last command the session ran
};

// The session has run the commands up to seq.
struct Taken {
    uint64_t seq = 0;
};

struct Answer {
    std::string text;  // one answer of the game-service channel
    // For a relayed peer message: its match and its entry, what a resume names as seen.
    std::string match;
    std::string entry;
};

struct Show {
    std::string text;
};

// Why the gateway ends a connection.
enum class Refusal {
    BadDevice,          // the device key is not the one this device registered
    BadToken,           // forged, expired, or of a session that has ended
    NotSignedIn,        // a command before hello or resume
    Malformed,          // not a frame
    TooLarge,           // a frame over kMaxFrameBytes
    TooFast,            // more frames a second than a player sends
    TooBusy,            // more work waiting for this connection than it may hold
    TooManyConnections  // from one address
};
std::string_view refusalName(Refusal refusal);

struct Refused {
    Refusal reason = Refusal::Malformed;
};

using ServerFrame = std::variant<Welcome, Answer, Show, Refused, Taken>;

std::string frameText(const ServerFrame& frame);
std::optional<ServerFrame> parseServerFrame(std::string_view text);

}  // namespace gridora::gateway::wire
