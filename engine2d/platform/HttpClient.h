#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine2d {

struct HttpResponse {
    int responseCode = 0;    // the HTTP status; 0 when no answer arrived
    bool succeeded = false;  // a whole answer with a 2xx status arrived
    std::string body;        // the answer's body; empty when the transfer failed
    std::string error;       // why it did not succeed; empty on success
    std::string tag;         // the request's tag
};

struct HttpRequest {
    enum class Type { Get, Post };

    Type type = Type::Get;
    std::string url;                   // http or https only
    std::string body;                  // sent with a POST
    std::vector<std::string> headers;  // "Name: value" lines
    std::string tag;                   // handed back in the response
    std::function<void(const HttpResponse&)> callback;
};

// Runs requests with libcurl on one worker thread and hands every response to the main thread
// through the dispatcher, where the request's callback runs (an empty dispatcher drops them).
// Destroying the client cancels what is queued or running; those callbacks never run. A GET
// follows up to 5 redirects, from https to https only; a POST follows none, and its response
// is the redirect's status.
class HttpClient {
public:
    // Takes a function to run on the main thread.
    using Dispatcher = std::function<void(std::function<void()>)>;

    static constexpr std::chrono::milliseconds kDefaultConnectTimeout{10'000};
    static constexpr std::chrono::milliseconds kDefaultTotalTimeout{30'000};
    static constexpr std::size_t kDefaultMaxBodySize = 8 * 1024 * 1024;
    // All header lines of an answer, redirects included.
    static constexpr std::size_t kMaxHeaderSize = 64 * 1024;

    // What the shared client delivers through: the director installs its main-thread queue
    // while it lives.
    static void setSharedDispatcher(Dispatcher dispatcher);
    // The shared client, delivering through the shared dispatcher of the moment it is created;
    // destroy it before the director that installed it. Made with none installed, it drops the
    // responses.
    static HttpClient* getInstance();
    static void destroyInstance();

    explicit HttpClient(Dispatcher dispatcher);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void send(HttpRequest request);

    // Each request keeps the limits in force when it was sent.
    void setTimeoutForConnect(std::chrono::milliseconds timeout) { connectTimeout_ = timeout; }
    void setTimeoutForRead(std::chrono::milliseconds timeout) { totalTimeout_ = timeout; }
    void setMaxBodySize(std::size_t bytes) { maxBodySize_ = bytes; }
    // The certificates https answers are checked against, as a PEM file; empty for the
    // system's.
    void setSSLVerification(const std::string& caFile);
    std::chrono::milliseconds getTimeoutForConnect() const { return connectTimeout_; }
    std::chrono::milliseconds getTimeoutForRead() const { return totalTimeout_; }
    std::size_t getMaxBodySize() const { return maxBodySize_; }

private:
    struct Transfer;

    void run();
    void finish(Transfer& transfer);

    Dispatcher dispatcher_;
    std::atomic<std::chrono::milliseconds> connectTimeout_{kDefaultConnectTimeout};
    std::atomic<std::chrono::milliseconds> totalTimeout_{kDefaultTotalTimeout};
    std::atomic<std::size_t> maxBodySize_{kDefaultMaxBodySize};
    std::string caFile_;  // under mutex_

    void* multi_ = nullptr;  // CURLM, owned
    std::mutex mutex_;
    std::deque<std::unique_ptr<Transfer>> queued_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace engine2d
