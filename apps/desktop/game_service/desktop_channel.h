#pragma once

#include <functional>
#include <string>

#include "apps/desktop/desktop_options.h"

namespace gridora::desktop {

// The desktop host's game-service entry: a command text in, the immediate answer out.
using GameServiceChannel = std::function<std::string(const std::string& command)>;

// The Redis game service of options.redisAddress, signing in at once with the local profile;
// empty when no server is named (the host then answers as a phone without a game service).
// Its later answers go to the host-answer queue, its texts for the player to show on the
// engine's thread. The service ends, leaving its match, with the last copy of the channel.
GameServiceChannel makeGameServiceChannel(const DesktopOptions& options,
                                          std::function<void(const std::string&)> show);

}  // namespace gridora::desktop
