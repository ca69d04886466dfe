#include "gridora/play/computer_worker.h"

#include <atomic>
#include <chrono>
#include <mutex>

#include "gridora/engines/computer_player.h"
#include "gridora/util/ztutils.h"

namespace gridora {

namespace {

std::atomic<double> g_thinkDelayScale{1.0};
std::atomic<bool> g_pauseOnSceneClock{false};

}  // namespace

ComputerWorker::ComputerWorker(const ComputerTiming& timing) : m_timing(timing) {
    // Scenes own their worker as a member: it must outlive its thread, not delete itself.
    setAutoDelete(false);
}

void ComputerWorker::endThread() {
    _stop();
    Close();
}

void ComputerWorker::setThinkDelayScale(double scale) {
    g_thinkDelayScale.store(scale < 0.0 ? 0.0 : scale);
}

double ComputerWorker::getThinkDelayScale() {
    return g_thinkDelayScale.load();
}

void ComputerWorker::setPauseOnSceneClock(bool onSceneClock) {
    g_pauseOnSceneClock.store(onSceneClock);
}

std::optional<float> ComputerWorker::scenePause() const {
    if (!g_pauseOnSceneClock.load()) {
        return std::nullopt;
    }
    return static_cast<float>(m_pauseMs / 1000);
}

void ComputerWorker::_init() {
    const std::lock_guard<UMutex> lock(m_mutex);
    // Drawn here, on the scene's thread, before the move draws its own numbers.
    m_pauseMs =
        static_cast<double>((ztutils::rand() % m_timing.pauseSpreadMs) + m_timing.pauseLeastMs) *
        g_thinkDelayScale.load();
    m_done = false;
    m_noMove = false;
    setRunning(true);
}

void ComputerWorker::_stop() {
    {
        const std::lock_guard<UMutex> lock(m_mutex);
        setRunning(false);
        m_done = true;
    }
    m_doneChanged.notify_all();
}

bool ComputerWorker::isDone() {
    const std::lock_guard<UMutex> lock(m_mutex);
    return m_done;
}

bool ComputerWorker::getResult() {
    const std::lock_guard<UMutex> lock(m_mutex);
    return m_result;
}

void ComputerWorker::setResult(bool result) {
    const std::lock_guard<UMutex> lock(m_mutex);
    m_result = result;
}

bool ComputerWorker::isNoMove() {
    const std::lock_guard<UMutex> lock(m_mutex);
    return m_noMove;
}

void ComputerWorker::waitUntilDone() {
    std::unique_lock<UMutex> lock(m_mutex);
    m_doneChanged.wait(lock, [this] { return m_done; });
}

void ComputerWorker::_Run() {
    {
        std::unique_lock<UMutex> lock(m_mutex);
        const auto pause =
            std::chrono::duration<double, std::milli>(g_pauseOnSceneClock.load() ? 0.0 : m_pauseMs);
        // The pause gives the mutex up while it waits, so that a stop request can end a worker
        // that has not begun its move; the move itself runs under the mutex.
        m_doneChanged.wait_for(lock, pause, [this] { return m_done; });
        if (!m_done && m_player != nullptr) {
            m_result = m_player->playMove(m_code);
            m_noMove = !m_result;
        }
        m_done = true;
    }
    m_doneChanged.notify_all();
}

}  // namespace gridora
