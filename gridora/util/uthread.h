#pragma once

#include <atomic>
#include <thread>

namespace gridora {

// Base of the library's worker threads. A subclass overrides _Run; the owner starts it with
// StartThread and ends it with Close, after which it can be started again. With auto-delete on
// (the default) the object deletes itself when its run body returns, so only heap objects that
// nobody else deletes may run that way; a subclass that lives inside its owner turns it off.
class UThread {
public:
    using ThreadFunction = void (*)(void* argument);

    UThread() = default;
    UThread(const UThread&) = delete;
    UThread& operator=(const UThread&) = delete;
    // Clears running and waits for a thread that was started and not closed. A subclass whose
    // _Run reads its own members must Close in its own destructor, before they are gone.
    virtual ~UThread();

    // Starts a thread that runs the function (when set) or _Run; false when a thread of this
    // object is still there (not yet closed) or the platform refused to create one.
    bool StartThread();
    // Runs function(argument) on a new self-deleting UThread.
    static bool StartThread(ThreadFunction function, void* argument);
    // Clears running, waits for the thread to end and forgets it; nothing when none was started.
    // Called from the thread itself it only forgets the thread, which then ends on its own.
    void Close();
    static void ThreadSleep(unsigned milliseconds);

    bool getAutoDelete() const { return m_autoDelete; }
    void setAutoDelete(bool autoDelete) { m_autoDelete = autoDelete; }
    bool getRunning() const { return m_running.load(); }
    void setRunning(bool running) { m_running.store(running); }

protected:
    // The run body keeps the name its subclasses already use.
    virtual void _Run() {}  // NOLINT(bugprone-reserved-identifier)

private:
    static void threadProcedure(UThread* self, bool autoDelete);

    bool m_autoDelete = true;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
    ThreadFunction m_function = nullptr;
    void* m_argument = nullptr;
};

}  // namespace gridora
