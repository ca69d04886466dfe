#pragma once

#include <condition_variable>
#include <cstdint>

#include "gridora/util/umutex.h"
#include "gridora/util/uthread.h"

namespace gridora {

class GrdEngine;

// The computer's noughts-and-crosses move on its own thread. The worker holds its mutex while it
// thinks and plays, so a stop request waits for a move under way; a worker stopped before its
// move began plays nothing. The scene polls isDone() from the main thread and reads the result
// once done is set; the worker touches nothing but the board engine.
class P3_OmokAiThread : public UThread {
public:
    P3_OmokAiThread();
    ~P3_OmokAiThread() override;
    P3_OmokAiThread(const P3_OmokAiThread&) = delete;
    P3_OmokAiThread& operator=(const P3_OmokAiThread&) = delete;

    // Prepares a new move: done cleared, running set.
    void _init();  // NOLINT(bugprone-reserved-identifier)
    // Ends the move: running cleared, done set; waits for a move under way.
    void _stop();  // NOLINT(bugprone-reserved-identifier)

    void setEngine(GrdEngine* engine) { m_engine = engine; }
    void setCode(int32_t code) { m_code = code; }
    int32_t getCode() const { return m_code; }

    bool isDone();
    // A stone was placed; meaningful once done.
    bool getResult();
    void setResult(bool result);
    // The scene's mark that it has taken this result.
    bool isHandled() const { return m_handled; }
    void setHandled(bool handled) { m_handled = handled; }

    // Blocks until the current move is done (tests and shutdown; the scene itself polls).
    void waitUntilDone();

    // The thinking pause is (rand mod 10) + 10 ms; tests scale it (0: no pause; large: a worker
    // that does not begin its move before a stop request).
    static void setThinkDelayScale(double scale);
    static double getThinkDelayScale();

protected:
    void _Run() override;  // NOLINT(bugprone-reserved-identifier)

private:
    UMutex m_mutex;
    std::condition_variable_any m_doneChanged;
    bool m_done = true;
    GrdEngine* m_engine = nullptr;
    int32_t m_code = 0;
    bool m_result = false;
    bool m_handled = false;
};

}  // namespace gridora
