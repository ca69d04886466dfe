#include "gridora/service/host_answer_queue.h"

#include <utility>

#include "gridora/host/native_entry.h"

namespace gridora::service {

void HostAnswerQueue::push(std::string text) {
    std::lock_guard lock(mutex_);
    ++waiting_[text];
    texts_.push_back(std::move(text));
}

void HostAnswerQueue::skipDispatchedCopies() {
    while (!texts_.empty()) {
        auto it = answered_.find(texts_.front());
        if (it == answered_.end()) {
            return;
        }
        if (--it->second == 0) {
            answered_.erase(it);
        }
        --answeredTotal_;
        texts_.pop_front();
    }
}

bool HostAnswerQueue::pumpOne(const Dispatch& dispatch) {
    std::string text;
    {
        std::lock_guard lock(mutex_);
        skipDispatchedCopies();
        if (texts_.empty()) {
            return false;
        }
        text = std::move(texts_.front());
        texts_.pop_front();
        auto it = waiting_.find(text);
        if (--it->second == 0) {
            waiting_.erase(it);
        }
    }
    dispatch(text);
    std::lock_guard lock(mutex_);
    auto it = waiting_.find(text);
    if (it != waiting_.end()) {
        // Every copy still waiting precedes any copy pushed from now on, so the next
        // it->second copies to reach the front are exactly these.
        answered_[text] += it->second;
        answeredTotal_ += it->second;
        waiting_.erase(it);
    }
    return true;
}

std::size_t HostAnswerQueue::size() const {
    std::lock_guard lock(mutex_);
    return texts_.size() - answeredTotal_;
}

void HostAnswerQueue::clear() {
    std::lock_guard lock(mutex_);
    texts_.clear();
    waiting_.clear();
    answered_.clear();
    answeredTotal_ = 0;
}

HostAnswerQueue& hostAnswerQueue() {
    static HostAnswerQueue queue;
    return queue;
}

namespace {

// The host may answer before anything of the game asks for the queue, so the queue takes the
// host's answers from library load. Made first, it outlives the receiver that reaches it.
[[maybe_unused]] const bool g_takesHostAnswers = [] {
    HostAnswerQueue& queue = hostAnswerQueue();
    host::nativeReceivers().gameServiceAnswer.set(
        [&queue](std::string text) { queue.push(std::move(text)); });
    return true;
}();

}  // namespace

}  // namespace gridora::service
