/*
 * Keeps one Redis subscription alive on a thread of its own and hands the messages that parse to
 * the pushed handler. run() goes round subscribe(), the resubscribed handler after a loss, and
 * listen(), which returns once a read fails. The handlers run on that thread, so a slow one delays
 * the next push. current_ and subscribed_ are shared with the callers under mutex_.
 */
#include "apps/gateway/server/push_listener.h"

#include <condition_variable>

namespace gridora::gateway {

// The thread starts in the initialiser list, so thread_ must stay the last member: run() uses the
// others at once.
PushListener::PushListener(RedisAddress address, std::chrono::milliseconds connectTimeout,
                           std::string channel, Handlers handlers)
    : address_(std::move(address)),
      connectTimeout_(connectTimeout),
      channel_(std::move(channel)),
      handlers_(std::move(handlers)),
      thread_([this] { run(); }) {}

PushListener::~PushListener() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // A read has no time limit, so without the interrupt the join below could wait for ever.
        if (current_ != nullptr) {
            current_->interrupt();
        }
        changed_.notify_all();
    }
    thread_.join();
}

bool PushListener::awaitSubscribed(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // Nothing clears subscribed_, so this stays true after the first success even while the
    // connection is down.
    return changed_.wait_for(lock, timeout, [this] { return subscribed_; });
}

std::unique_ptr<RedisConnection> PushListener::subscribe() {
    // No reply bound: the wait for a push is the connection's whole life.
    std::unique_ptr<RedisConnection> connection =
        RedisConnection::open(address_, connectTimeout_, std::chrono::milliseconds(0));
    if (!connection) {
        return nullptr;
    }
    const RedisReply reply = connection->command({"SUBSCRIBE", channel_});
    if (!reply.ok() || reply.element(0).text() != "subscribe") {
        return nullptr;
    }
    return connection;
}

void PushListener::run() {
    std::chrono::milliseconds retry = RedisRetry::kFirst;
    bool lostOne = false;
    while (!stopping_) {
        std::unique_ptr<RedisConnection> connection = subscribe();
        if (!connection) {
            std::unique_lock lock(mutex_);
            // Failures in a row wait 100, 200, 400, 800, 1600 and then 2000 ms; stopping cuts the
            // wait short.
            changed_.wait_for(lock, retry, [this] { return stopping_.load(); });
            retry = RedisRetry::after(retry);
            continue;
        }
        retry = RedisRetry::kFirst;
        {
            std::lock_guard lock(mutex_);
            // The destructor may have found current_ null while subscribe() was at work; a read
            // begun now would have nobody to interrupt it.
            if (stopping_) {
                return;
            }
            current_ = connection.get();
            subscribed_ = true;
            changed_.notify_all();
        }
        if (lostOne && handlers_.resubscribed) {
            handlers_.resubscribed();
        }
        listen(*connection);
        lostOne = true;
        std::lock_guard lock(mutex_);
        current_ = nullptr;
    }
}

void PushListener::listen(RedisConnection& connection) {
    while (!stopping_) {
        const RedisReply reply = connection.nextPush();
        if (!reply.ok()) {
            return;
        }
        // ["message", channel, text]
        if (reply.size() == 3 && reply.element(0).text() == "message") {
            if (std::optional<Push> push = parsePush(reply.element(2).text())) {
                handlers_.pushed(std::move(*push));
            }
        }
    }
}

}  // namespace gridora::gateway
