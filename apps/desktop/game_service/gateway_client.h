#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "apps/desktop/game_service/profile.h"

// The desktop's game service through the gateway: the host side of the game-service channel. It
// takes the library's commands (the JSON texts of ztPlayGameMessage), answers each at once, and
// sends them over its one WebSocket (TLS) to the gateway; the gateway's answers and texts go to
// outlets from the client's thread, as the phone's shell hands them to NativeZtPlayGameMessageEnd.
//
// A dropped connection comes back by itself and resumes its session, so a gateway restart costs
// the match nothing; commands made meanwhile wait and go out after the resume.
namespace gridora::desktop::game_service {

struct GatewayClientSettings {
    std::string host;
    int port = 0;
    // The PEM file of the authority that signed the gateway's certificate; nothing else is
    // trusted.
    std::string caFile;
    std::string playerName;
    // Asked at each sign-in; none fails the sign-in.
    std::function<std::optional<DeviceIdentity>()> device;
    // The name "googleinvite" invites; empty: the last opponent.
    std::string inviteName;
    // Sends "googlelogin" as soon as a new session is welcomed, as the phone's service signs in
    // when the game opens.
    bool signInAtStart = false;
    // Waits between attempts to connect: the first, doubling up to the last, each with jitter.
    std::chrono::milliseconds firstRetry{250};
    std::chrono::milliseconds lastRetry{4000};
    // Away this long while in a match: its room broke.
    std::chrono::milliseconds roomLostAfter{20000};
    std::chrono::milliseconds connectTimeout{5000};
};

struct GameServiceOutlets {
    // One answer of the channel (a styled JSON text); called from the client's thread.
    std::function<void(std::string)> answer;
    // A text for the player: leaderboards, achievements, invitations, problems.
    std::function<void(std::string)> show;
};

// What a text of the channel (a command or an answer) is: its "command", its "ret_code" and, for
// a room event ("onsetdata"), the event's "setdatacom". Empty members for what a text lacks.
struct ChannelTextKind {
    std::string command;
    std::string code;
    std::string roomEvent;
};
ChannelTextKind kindOf(std::string_view text);

class GatewayClient {
public:
    GatewayClient(GatewayClientSettings settings, GameServiceOutlets outlets);
    // Closes the connection normally, which tells the gateway the player left for good: the
    // session ends and an opponent hears "oppout".
    ~GatewayClient();
    GatewayClient(const GatewayClient&) = delete;
    GatewayClient& operator=(const GatewayClient&) = delete;

    // Takes one command text and returns the immediate answer: "ret_code" "0" when it was
    // taken, "1" for a text that is no command or when too many are waiting. Any thread.
    std::string command(std::string_view text);
    // Welcomed by the gateway on the connection of the moment.
    bool connected() const;

    struct Worker;

private:
    std::unique_ptr<Worker> worker_;
};

}  // namespace gridora::desktop::game_service
