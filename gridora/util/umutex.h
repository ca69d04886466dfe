#pragma once

#include <mutex>

namespace gridora {

// One non-recursive platform mutex. lock()/unlock() let std::lock_guard hold it.
class UMutex {
public:
    UMutex() = default;
    UMutex(const UMutex&) = delete;
    UMutex& operator=(const UMutex&) = delete;
    virtual void Lock() { m_mutex.lock(); }
    virtual void Unlock() { m_mutex.unlock(); }
    virtual ~UMutex() = default;

    void lock() { Lock(); }
    void unlock() { Unlock(); }

private:
    std::mutex m_mutex;
};

}  // namespace gridora
