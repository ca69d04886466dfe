#include "engine2d/platform/HttpClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "engine2d/testing/Driver.h"

namespace engine2d {
namespace {

using namespace std::chrono_literals;

// Stands in for the director's main-thread queue: the worker posts, the test thread runs.
class MainQueue {
public:
    void post(std::function<void()> fn) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(fn));
        }
        ready_.notify_one();
    }

    // Runs posted functions on this thread until one is there or the deadline passes.
    bool runOne(std::chrono::milliseconds deadline = 5000ms) {
        std::unique_lock lock(mutex_);
        if (!ready_.wait_for(lock, deadline, [this] { return !queue_.empty(); })) {
            return false;
        }
        auto fn = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        fn();
        return true;
    }

    size_t pending() {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> queue_;
};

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

class HttpClientTest : public ::testing::Test {
protected:
    HttpClientTest() {
        server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello there", "text/plain");
        });
        server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("X-Game") + ":" + req.body, "text/plain");
        });
        server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4096, 'b'), "application/octet-stream");
        });
        server.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
            // No length up front: the cap has to stop the body as it arrives.
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                std::string piece(1024, 'c');
                for (int i = 0; i < 8; ++i) {
                    sink.write(piece.data(), piece.size());
                }
                sink.done();
                return true;
            });
        });
        // Bound and listening from here on; connections wait in the backlog until it serves.
        port = server.bind_to_any_port("127.0.0.1");
        serverThread = std::thread([this] { server.listen_after_bind(); });
        // stop() before the loop runs would be lost and the join below would wait for ever.
        while (port > 0 && !server.is_running()) {
            std::this_thread::yield();
        }
    }
    ~HttpClientTest() override {
        server.stop();
        serverThread.join();
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    static HttpRequest get(const std::string& address, const std::string& tag = {}) {
        HttpRequest request;
        request.url = address;
        request.tag = tag;
        return request;
    }

    // Sends one request and returns its response, checking it arrived on this thread.
    HttpResponse fetch(HttpClient& client, HttpRequest request) {
        std::optional<HttpResponse> result;
        std::thread::id deliveredOn;
        request.callback = [&](const HttpResponse& r) {
            result = r;
            deliveredOn = std::this_thread::get_id();
        };
        client.send(std::move(request));
        EXPECT_TRUE(main.runOne()) << "no response delivered";
        EXPECT_EQ(deliveredOn, std::this_thread::get_id());
        return result.value_or(HttpResponse{});
    }

    httplib::Server server;
    int port = 0;
    std::thread serverThread;
    MainQueue main;
    HttpClient::Dispatcher dispatcher = [this](std::function<void()> fn) {
        main.post(std::move(fn));
    };
};

TEST_F(HttpClientTest, GetAndPostDeliverStatusAndBodyOnTheMainThread) {
    HttpClient client(dispatcher);
    HttpResponse got = fetch(client, get(url("/hello"), "greeting"));
    EXPECT_TRUE(got.succeeded);
    EXPECT_EQ(got.responseCode, 200);
    EXPECT_EQ(got.body, "hello there");
    EXPECT_EQ(got.error, "");
    EXPECT_EQ(got.tag, "greeting");

    HttpRequest post = get(url("/echo"));
    post.type = HttpRequest::Type::Post;
    post.body = std::string("a\0b", 3);
    post.headers = {"X-Game: gridora"};
    HttpResponse posted = fetch(client, post);
    EXPECT_TRUE(posted.succeeded);
    EXPECT_EQ(posted.body, std::string("gridora:a\0b", 11));
}

TEST_F(HttpClientTest, FailuresGiveAnUnsuccessfulResponseWithTheReason) {
    SilentListener silent;
    int refusedPort = 0;
    {
        SilentListener closed;
        refusedPort = closed.port();
    }
    struct Case {
        std::string name;
        std::string url;
        int status;
        std::string errorPart;
    };
    const Case cases[] = {
        {"not found", url("/missing"), 404, "404"},
        {"never answers", "http://127.0.0.1:" + std::to_string(silent.port()) + "/", 0, "imed out"},
        {"refused", "http://127.0.0.1:" + std::to_string(refusedPort) + "/", 0, "onnect"},
        {"body over the cap", url("/big"), 200, "exceeds 1000 bytes"},
        {"chunked body over the cap", url("/chunked"), 200, "exceeds 1000 bytes"},
        {"not http", "file:///etc/passwd", 0, "rotocol"},
    };
    HttpClient client(dispatcher);
    client.setTimeoutForRead(300ms);
    client.setMaxBodySize(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpResponse got = fetch(client, get(c.url));
        EXPECT_FALSE(got.succeeded);
        EXPECT_EQ(got.responseCode, c.status);
        EXPECT_NE(got.error.find(c.errorPart), std::string::npos) << got.error;
        if (c.status != 404) {
            EXPECT_EQ(got.body, "");
        }
    }
}

TEST_F(HttpClientTest, ShutdownCancelsRunningRequestsWithoutCallingBack) {
    SilentListener silent;
    bool called = false;
    auto started = std::chrono::steady_clock::now();
    {
        HttpClient client(dispatcher);
        for (int i = 0; i < 3; ++i) {
            HttpRequest request = get("http://127.0.0.1:" + std::to_string(silent.port()) + "/");
            request.callback = [&](const HttpResponse&) { called = true; };
            client.send(std::move(request));
        }
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);  // not the 30 s time-out
    EXPECT_EQ(main.pending(), 0u);
    EXPECT_FALSE(called);
}

TEST_F(HttpClientTest, TheSharedClientDeliversInAFrameOfTheDirector) {
    engine2d::testing::Driver driver;
    bool called = false;
    HttpRequest request = get(url("/hello"));
    request.callback = [&](const HttpResponse& r) { called = r.succeeded; };
    HttpClient::getInstance()->send(std::move(request));
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!called && std::chrono::steady_clock::now() < deadline) {
        driver.frame();
        std::this_thread::yield();
    }
    EXPECT_TRUE(called);
    HttpClient::destroyInstance();
}

}  // namespace
}  // namespace engine2d
