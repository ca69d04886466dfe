#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine2d/scene/Director.h"
#include "engine2d/testing/Driver.h"
#include "engine2d/time/Scheduler.h"

// Real servers on loopback ports for the tests of everything that speaks HTTP.
namespace loopback {

// A listening socket that never accepts or answers: connecting works, no reply ever comes.
class SilentListener {
public:
    SilentListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        bool ok = ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) == 0 &&
                  ::listen(fd_, 8) == 0 &&
                  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
        EXPECT_TRUE(ok) << "no loopback socket";
        port_ = ntohs(addr.sin_port);
    }
    ~SilentListener() { ::close(fd_); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Runs a server on a loopback port for the life of the object.
class Serving {
public:
    explicit Serving(httplib::Server& server) : server_(server) {
        // Bound and listening from here on; connections wait in the backlog until it serves.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() before the loop runs would be lost and the join below would wait for ever.
        while (port_ > 0 && !server_.is_running()) {
            std::this_thread::yield();
        }
    }
    ~Serving() {
        server_.stop();
        thread_.join();
    }
    Serving(const Serving&) = delete;
    Serving& operator=(const Serving&) = delete;

    std::string url(const std::string& scheme, const std::string& path) const {
        return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    httplib::Server& server_;
    int port_ = 0;
    std::thread thread_;
};

// Frames of no length until done() holds, for at most `limit` of real time: the HTTP worker's
// answers reach the main thread only through a frame, and no virtual time passes meanwhile.
inline bool frameUntil(engine2d::testing::Driver& driver, const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        if (driver.director().getScheduler()->hasMainThreadWork()) {
            driver.frame(0);
        } else {
            std::this_thread::yield();
        }
    }
    return true;
}

}  // namespace loopback
