/*
 * Runs posted tasks and due timers on one thread, which sleeps on a condition variable while there
 * is nothing to do. Other threads only change the queue, the timers and the stop flag under the
 * mutex and wake it; run() takes one item at a time and looks at everything afresh after each.
 */
#include "apps/gateway/server/work_loop.h"

#include <algorithm>

namespace gridora::gateway {

WorkLoop::WorkLoop() : thread_([this] { run(); }) {}

WorkLoop::~WorkLoop() {
    stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void WorkLoop::post(Task task) {
    std::lock_guard lock(mutex_);
    if (!stopping_) {
        tasks_.push_back(std::move(task));
        changed_.notify_one();
    }
}

uint64_t WorkLoop::after(Clock::duration delay, Task task) {
    std::lock_guard lock(mutex_);
    const uint64_t id = nextTimer_++;
    if (!stopping_) {
        timers_.emplace(std::pair(Clock::now() + delay, id), std::move(task));
        changed_.notify_one();
    }
    return id;
}

void WorkLoop::cancel(uint64_t timer) {
    std::lock_guard lock(mutex_);
    std::erase_if(timers_, [timer](const auto& entry) { return entry.first.second == timer; });
}

void WorkLoop::stop() {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    changed_.notify_one();
}

void WorkLoop::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // Due timers go before queued tasks, so a long queue cannot hold them up.
        const bool timerDue = !timers_.empty() && timers_.begin()->first.first <= Clock::now();
        if (timerDue) {
            Task task = std::move(timers_.begin()->second);
            timers_.erase(timers_.begin());
            // Runs unlocked, so that the task itself may call post(), after(), cancel() or stop(),
            // which take the same mutex.
            lock.unlock();
            task();
            lock.lock();
        } else if (!tasks_.empty()) {
            Task task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            task();
            lock.lock();
        } else if (timers_.empty()) {
            changed_.wait(lock);
        } else {
            changed_.wait_until(lock, timers_.begin()->first.first);
        }
    }
    // Moved out so that the dropped tasks, and whatever they hold, are destroyed after the unlock
    // below.
    std::deque<Task> dropped = std::move(tasks_);
    timers_.clear();
    lock.unlock();
}

}  // namespace gridora::gateway
