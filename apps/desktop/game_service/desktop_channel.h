#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "apps/desktop/desktop_options.h"

namespace gridora::desktop {

// The desktop host's game-service entry: a command text in, the immediate answer out.
using GameServiceChannel = std::function<std::string(const std::string& command)>;

// What the desktop host sees of the channel's traffic, on the engine's thread.
struct GameServiceTraffic {
    // A command the channel was given, with its immediate answer.
    std::function<void(const std::string& command, const std::string& answer)> sent;
    // A later answer of the service.
    std::function<void(const std::string& answer)> answered;
};

// Why the game stays offline when a gateway is named without its CA file.
inline constexpr std::string_view kNoServiceCa =
    "The game service's certificate authority is not known: start the game with --service-ca "
    "FILE to play online.";

// The game service through the gateway of options.serviceAddress, signing in at once with the
// local profile; empty when no gateway is named, or when its CA file is not (which show is told).
// The host then answers as a phone without a game service. Its later answers go to the
// host-answer queue, its texts for the player to show on the engine's thread. The service ends,
// leaving its match for good, with the last copy of the channel.
GameServiceChannel makeGameServiceChannel(const DesktopOptions& options,
                                          std::function<void(const std::string&)> show,
                                          GameServiceTraffic traffic = {});

}  // namespace gridora::desktop
