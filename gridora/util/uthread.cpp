#include "gridora/util/uthread.h"

#include <chrono>
#include <system_error>

namespace gridora {

UThread::~UThread() {
    m_running.store(false);
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id()) {
            m_thread.detach();
        } else {
            m_thread.join();
        }
    }
}

void UThread::threadProcedure(UThread* self, bool autoDelete) {
    if (self->m_function != nullptr) {
        self->m_function(self->m_argument);
    } else {
        self->_Run();
    }
    if (autoDelete) {
        delete self;
    }
}

bool UThread::StartThread() {
    if (m_thread.joinable()) {
        return false;
    }
    // Read before the thread exists: a self-deleting object may be gone once it does, so this
    // call touches none of its members afterwards.
    const bool autoDelete = m_autoDelete;
    try {
        std::thread thread(&UThread::threadProcedure, this, autoDelete);
        if (autoDelete) {
            thread.detach();
        } else {
            m_thread = std::move(thread);
        }
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool UThread::StartThread(ThreadFunction function, void* argument) {
    auto* thread = new UThread();
    thread->m_function = function;
    thread->m_argument = argument;
    if (!thread->StartThread()) {
        delete thread;
        return false;
    }
    return true;
}

void UThread::Close() {
    if (!m_thread.joinable()) {
        return;
    }
    m_running.store(false);
    if (m_thread.get_id() == std::this_thread::get_id()) {
        m_thread.detach();
    } else {
        m_thread.join();
    }
}

void UThread::ThreadSleep(unsigned milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace gridora
