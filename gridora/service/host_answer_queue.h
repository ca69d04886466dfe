#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

// The game service's answers on their way from the host's threads to the engine's thread.
// Any thread may push; one thread (the engine's) pumps. Identical answers that wait together are
// handed on once: after an answer has been dispatched, every equal text still queued (including
// those pushed while it was being dispatched) is dropped.
namespace gridora::service {

class HostAnswerQueue {
public:
    using Dispatch = std::function<void(const std::string&)>;

    void push(std::string text);

    // Dispatches the oldest waiting answer outside the lock, then drops its waiting copies.
    // False when nothing was waiting.
    bool pumpOne(const Dispatch& dispatch);

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    void clear();

private:
    // Drops the already dispatched copies at the front. Caller holds mutex_.
    void skipDispatchedCopies();

    mutable std::mutex mutex_;
    std::deque<std::string> texts_;
    // How many copies of a text are waiting, and how many queued copies are already answered
    // (they are dropped when they reach the front, so dropping costs no scan of the queue).
    std::unordered_map<std::string, std::size_t> waiting_;
    std::unordered_map<std::string, std::size_t> answered_;
    std::size_t answeredTotal_ = 0;
};

// The process-wide queue that the host's game-service answers (nativeZtPlayGameMessageEnd) reach.
// It takes them from library load, so answers that arrive before the application manager wait
// here.
HostAnswerQueue& hostAnswerQueue();

}  // namespace gridora::service
