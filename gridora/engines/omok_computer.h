#pragma once

#include <cstdint>

#include "gridora/engines/computer_player.h"
#include "gridora/engines/omok_ai.h"

namespace gridora {

// The five-in-a-row computer at one single-player level, on one board record (the game's
// g_omok unless told otherwise). The level picks the rules' tier and style.
class OmokComputerPlayer : public ComputerPlayer {
public:
    explicit OmokComputerPlayer(OmokBoard& board = g_omok) : m_board(&board) {}

    // Levels 0 to 8; any other level plays like level 1.
    void setLevel(int32_t level) { m_args = O_level_args(level); }
    OmokAiArgs args() const { return m_args; }

    // False when the board had no empty cell (its end flag is then set) or for a code other
    // than 1 and 2.
    bool playMove(int32_t code) override;

private:
    OmokBoard* m_board;
    OmokAiArgs m_args = O_level_args(0);
};

}  // namespace gridora
