#include "gridora/engines/omok_computer.h"

namespace gridora {

bool OmokComputerPlayer::playMove(int32_t code) {
    return O_play_ai(m_args.tier, m_args.style, code, *m_board) != 0;
}

}  // namespace gridora
