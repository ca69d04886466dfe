#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

// A thread that runs tasks one after the other, in the order they were posted, and timers when
// they are due. Tasks posted after stop() are dropped; the waiting ones are dropped at stop.
namespace gridora::gateway {

class WorkLoop {
public:
    using Task = std::function<void()>;
    using Clock = std::chrono::steady_clock;

    WorkLoop();
    // Stops, and waits for the running task.
    ~WorkLoop();
    WorkLoop(const WorkLoop&) = delete;
    WorkLoop& operator=(const WorkLoop&) = delete;

    void post(Task task);
    // Runs task once delay has passed; the id cancels it.
    uint64_t after(Clock::duration delay, Task task);
    void cancel(uint64_t timer);
    void stop();
    bool onLoopThread() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Task> tasks_;
    // Due time and id, so that timers due together run in the order they were set.
    std::map<std::pair<Clock::time_point, uint64_t>, Task> timers_;
    uint64_t nextTimer_ = 1;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace gridora::gateway
