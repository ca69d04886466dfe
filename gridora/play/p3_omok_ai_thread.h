#pragma once

#include "gridora/engines/grd_engine.h"
#include "gridora/play/computer_worker.h"

namespace gridora {

// The computer's noughts-and-crosses move: a pause of 10 to 19 ms, and a move not begun within
// 15 s is skipped.
class P3_OmokAiThread final : public ComputerWorker {
public:
    static constexpr ComputerTiming kTiming{10, 10, 15.0F};

    P3_OmokAiThread() : ComputerWorker(kTiming) {}
    ~P3_OmokAiThread() override { endThread(); }
    P3_OmokAiThread(const P3_OmokAiThread&) = delete;
    P3_OmokAiThread& operator=(const P3_OmokAiThread&) = delete;

    void setEngine(GrdEngine* engine) { setPlayer(engine); }
};

}  // namespace gridora
