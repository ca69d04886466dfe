#pragma once

#include <condition_variable>
#include <cstdint>
#include <optional>

#include "gridora/util/umutex.h"
#include "gridora/util/uthread.h"

namespace gridora {

class ComputerPlayer;

// How long the computer takes: a thinking pause of (rand mod pauseSpreadMs) + pauseLeastMs before
// the move, and the deadline after which the scene stops a move that has not begun.
struct ComputerTiming {
    uint32_t pauseSpreadMs;
    uint32_t pauseLeastMs;
    float deadlineSeconds;
};

// The computer's move on its own thread, for either board. The worker holds its mutex while it
// plays, so a stop request waits for a move under way; a worker stopped before its move began
// plays nothing. The scene polls isDone() from the main thread and reads the result once done is
// set; the worker touches nothing but its player's board. The thread calls _Run through the
// most derived class, so a subclass ends the thread in its own destructor (endThread).
class ComputerWorker : public UThread {
public:
    explicit ComputerWorker(const ComputerTiming& timing);
    ~ComputerWorker() override { endThread(); }
    ComputerWorker(const ComputerWorker&) = delete;
    ComputerWorker& operator=(const ComputerWorker&) = delete;

    // Prepares a new move: done and no-move cleared, running set, the thinking pause drawn.
    void _init();  // NOLINT(bugprone-reserved-identifier)
    // Ends the move: running cleared, done set; waits for a move under way.
    void _stop();  // NOLINT(bugprone-reserved-identifier)

    // Who plays; it must outlive the thread.
    void setPlayer(ComputerPlayer* player) { m_player = player; }
    void setCode(int32_t code) { m_code = code; }
    int32_t getCode() const { return m_code; }
    float deadline() const { return m_timing.deadlineSeconds; }

    bool isDone();
    // A stone was placed; meaningful once done.
    bool getResult();
    void setResult(bool result);
    // The move was tried and the board had no room; meaningful once done.
    bool isNoMove();
    // The scene's mark that it has taken this result.
    bool isHandled() const { return m_handled; }
    void setHandled(bool handled) { m_handled = handled; }

    // Blocks until the current move is done (tests and shutdown; the scene itself polls).
    void waitUntilDone();

    // Scales every worker's thinking pause; tests set 0 (no pause) or a large factor (a worker
    // that does not begin its move before a stop request).
    static void setThinkDelayScale(double scale);
    static double getThinkDelayScale();
    // With the scene's clock the thread does not wait: the scene counts the pause on its own
    // clock and then waits for the move, so that a run on virtual time repeats exactly.
    static void setPauseOnSceneClock(bool onSceneClock);
    // The thinking pause the scene counts on its clock; none when the thread waits it out.
    std::optional<float> scenePause() const;

protected:
    void _Run() override;  // NOLINT(bugprone-reserved-identifier)
    // Stops a move that has not begun, waits for one under way and for the thread's end.
    void endThread();

private:
    const ComputerTiming m_timing;
    UMutex m_mutex;
    std::condition_variable_any m_doneChanged;
    bool m_done = true;
    ComputerPlayer* m_player = nullptr;
    int32_t m_code = 0;
    double m_pauseMs = 0;
    bool m_result = false;
    bool m_noMove = false;
    bool m_handled = false;
};

}  // namespace gridora
