#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "apps/gateway/server/gateway.h"
#include "apps/gateway/store/pushes.h"
#include "apps/gateway/store/redis_connection.h"

// The gateway's ear: one connection subscribed to the gateway's own push channel, read by a
// thread that waits on it. It connects again by itself when the server goes; what was pushed
// meanwhile is lost with the subscription, so then every session reads what the server keeps.
namespace gridora::gateway {

class PushListener {
public:
    struct Handlers {
        std::function<void(Push)> pushed;
        // Subscribed again after a loss: pushes may have been missed.
        std::function<void()> resubscribed;
    };

    PushListener(RedisAddress address, std::chrono::milliseconds connectTimeout,
                 std::string channel, Handlers handlers);
    ~PushListener();
    PushListener(const PushListener&) = delete;
    PushListener& operator=(const PushListener&) = delete;

    // Waits until the first subscription holds, at most timeout.
    bool awaitSubscribed(std::chrono::milliseconds timeout);

private:
    void run();
    std::unique_ptr<RedisConnection> subscribe();
    void listen(RedisConnection& connection);

    const RedisAddress address_;
    const std::chrono::milliseconds connectTimeout_;
    const std::string channel_;
    const Handlers handlers_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    RedisConnection* current_ = nullptr;  // the one a read waits on, under mutex_
    bool subscribed_ = false;
    std::thread thread_;
};

}  // namespace gridora::gateway
