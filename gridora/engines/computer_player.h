#pragma once

#include <cstdint>

namespace gridora {

// What the play scenes' worker thread asks of a board engine: one move of the computer. Both
// boards answer it, so one worker serves both scenes.
class ComputerPlayer {
public:
    virtual ~ComputerPlayer() = default;

    // Places one stone of `code` (1 or 2); false when no stone was placed (no room, or a code
    // the board does not know).
    virtual bool playMove(int32_t code) = 0;

protected:
    ComputerPlayer() = default;
    ComputerPlayer(const ComputerPlayer&) = default;
    ComputerPlayer& operator=(const ComputerPlayer&) = default;
};

}  // namespace gridora
