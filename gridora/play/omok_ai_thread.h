#pragma once

#include "gridora/play/computer_worker.h"

namespace gridora {

// The computer's five-in-a-row move: a pause of 500 to 999 ms, and a move not begun within 40 s
// is skipped. Its player is an OmokComputerPlayer at the game's level.
class OmokAiThread final : public ComputerWorker {
public:
    static constexpr ComputerTiming kTiming{500, 500, 40.0F};

    OmokAiThread() : ComputerWorker(kTiming) {}
    ~OmokAiThread() override { endThread(); }
    OmokAiThread(const OmokAiThread&) = delete;
    OmokAiThread& operator=(const OmokAiThread&) = delete;
};

}  // namespace gridora
