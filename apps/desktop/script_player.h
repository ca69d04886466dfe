#pragma once

#include <cstddef>
#include <vector>

#include "apps/desktop/desktop_options.h"

namespace gridora {
class GameApplication;
}

namespace gridora::desktop {

// Plays scripted input into the running game as the host would deliver it: taps in design
// points, the back key, and background and foreground transitions (with the music resume the
// phone's shell sends after coming back).
class ScriptPlayer {
public:
    explicit ScriptPlayer(std::vector<ScriptedInput> script) : script_(std::move(script)) {}

    // Plays every input due at or before t seconds.
    void playUntil(float t, GameApplication& app);
    // When the next input is due; infinity when none is left.
    float nextTime() const;

private:
    std::vector<ScriptedInput> script_;
    std::size_t next_ = 0;
};

// The transitions of the phone's shell.
void enterBackground(GameApplication& app);
void enterForeground(GameApplication& app);

}  // namespace gridora::desktop
