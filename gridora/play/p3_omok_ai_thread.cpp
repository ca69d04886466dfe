#include "gridora/play/p3_omok_ai_thread.h"

#include <atomic>
#include <chrono>
#include <mutex>

#include "gridora/engines/grd_engine.h"
#include "gridora/util/ztutils.h"

namespace gridora {

namespace {

std::atomic<double> g_thinkDelayScale{1.0};

}  // namespace

P3_OmokAiThread::P3_OmokAiThread() {
    // The scene owns the worker as a member: it must outlive its thread, not delete itself.
    setAutoDelete(false);
}

P3_OmokAiThread::~P3_OmokAiThread() {
    _stop();
    Close();
}

void P3_OmokAiThread::setThinkDelayScale(double scale) {
    g_thinkDelayScale.store(scale < 0.0 ? 0.0 : scale);
}

double P3_OmokAiThread::getThinkDelayScale() {
    return g_thinkDelayScale.load();
}

void P3_OmokAiThread::_init() {
    const std::lock_guard<UMutex> lock(m_mutex);
    m_done = false;
    setRunning(true);
}

void P3_OmokAiThread::_stop() {
    {
        const std::lock_guard<UMutex> lock(m_mutex);
        setRunning(false);
        m_done = true;
    }
    m_doneChanged.notify_all();
}

bool P3_OmokAiThread::isDone() {
    const std::lock_guard<UMutex> lock(m_mutex);
    return m_done;
}

bool P3_OmokAiThread::getResult() {
    const std::lock_guard<UMutex> lock(m_mutex);
    return m_result;
}

void P3_OmokAiThread::setResult(bool result) {
    const std::lock_guard<UMutex> lock(m_mutex);
    m_result = result;
}

void P3_OmokAiThread::waitUntilDone() {
    std::unique_lock<UMutex> lock(m_mutex);
    m_doneChanged.wait(lock, [this] { return m_done; });
}

void P3_OmokAiThread::_Run() {
    {
        std::unique_lock<UMutex> lock(m_mutex);
        const auto pause = std::chrono::duration<double, std::milli>(
            static_cast<double>((ztutils::rand() % 10) + 10) * g_thinkDelayScale.load());
        // The pause gives the mutex up while it waits, so that a stop request can end a worker
        // that has not begun its move; the move itself runs under the mutex.
        m_doneChanged.wait_for(lock, pause, [this] { return m_done; });
        if (!m_done && m_engine != nullptr) {
            m_result = m_engine->O_play_ai(0, 0, m_code) != 0;
        }
        m_done = true;
    }
    m_doneChanged.notify_all();
}

}  // namespace gridora
