/*
 * Runs a WebSocket client over TLS whose reading goes on in the background while the test thread
 * calls it as if it were blocking. connect does the handshakes on the calling thread and then
 * starts the loop's thread; from then on the stream is used there alone, and send, drop and leave
 * post their work to it and wait. Incoming frames go into a queue guarded by a mutex, from which
 * next, answerWith and closedWithin wait on a condition variable. The end of the connection is a
 * flag beside that queue, so frames received before it can still be taken.
 */
#include "tests/apps/gateway/raw_game.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace gridora::gateway::testing {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

// The connection's loop runs on a thread of its own that reads all the time, so that a wait
// for a frame that does not come leaves the connection as it was.
struct RawGame::Impl {
    // The work guard keeps io.run() from returning once reading has ended, so that steps posted
    // later are still carried out.
    Impl() : tls(ssl::context::tls_client), ws(io, tls), work(net::make_work_guard(io)) {}

    // Releasing the guard lets the loop finish, and closing the socket makes the pending read
    // fail, so run() returns and the join ends. When connect gave up early there is no thread, and
    // the posted step is dropped with io without having run.
    ~Impl() {
        work.reset();
        net::post(io, [this] { closeSocket(); });
        if (thread.joinable()) {
            thread.join();
        }
    }

    void startReading() {
        thread = std::thread([this] {
            readNext();
            io.run();
        });
    }

    // Keeps one read going at a time: each completion stores its frame or the end, wakes the
    // waiting test and starts the next read. Starting it under the lock cannot deadlock, because
    // Asio does not call the handler from within the call that starts the operation.
    void readNext() {
        ws.async_read(buffer, [this](beast::error_code error, std::size_t) {
            std::lock_guard lock(mutex);
            if (error) {
                ended = true;
            } else {
                frames.push_back(beast::buffers_to_string(buffer.data()));
                // The buffer is emptied after each frame, as the next read appends to what it
                // holds.
                buffer.consume(buffer.size());
            }
            changed.notify_all();
            if (!error) {
                readNext();
            }
        });
    }

    // Runs step on the loop's thread and waits for it.
    template <class Step>
    void onLoop(Step step) {
        // The promise and step can be captured by reference because this function does not return
        // before the step has run. Calling it from the loop's own thread would wait forever.
        std::promise<void> done;
        net::post(io, [&] {
            step();
            done.set_value();
        });
        done.get_future().wait();
    }

    // Starts an operation on the loop's thread and waits for its end.
    template <class Operation>
    beast::error_code awaitOnLoop(Operation operation) {
        std::promise<beast::error_code> done;
        net::post(io, [&] {
            // The trailing pack swallows further results, so the same handler fits a write, which
            // also reports a byte count, and a close, which reports only the error.
            operation([&](beast::error_code error, auto&&...) { done.set_value(error); });
        });
        return done.get_future().get();
    }

    void closeSocket() {
        beast::error_code ignored;
        beast::get_lowest_layer(ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(ws).socket().close(ignored);
    }

    net::io_context io;
    ssl::context tls;
    websocket::stream<beast::ssl_stream<beast::tcp_stream>> ws;
    net::executor_work_guard<net::io_context::executor_type> work;
    beast::flat_buffer buffer;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> frames;
    bool ended = false;
};

RawGame::RawGame(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

RawGame::~RawGame() = default;

std::unique_ptr<RawGame> RawGame::connect(int port, const std::string& caFile) {
    auto impl = std::make_unique<Impl>();
    beast::error_code error;
    impl->tls.set_verify_mode(ssl::verify_peer);
    impl->tls.load_verify_file(caFile, error);
    if (error) {
        return nullptr;
    }
    auto& ws = impl->ws;
    SSL_set_tlsext_host_name(ws.next_layer().native_handle(), "localhost");
    ws.next_layer().set_verify_callback(ssl::host_name_verification("localhost"));
    const tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"),
                                 static_cast<unsigned short>(port));
    // Each step runs only if the one before it succeeded, so a single check at the end covers them
    // all. They block, which is fine as no other thread uses the stream yet.
    beast::get_lowest_layer(ws).socket().connect(endpoint, error);
    if (!error) {
        ws.next_layer().handshake(ssl::stream_base::client, error);
    }
    if (!error) {
        ws.handshake("localhost", "/", error);
    }
    if (error) {
        return nullptr;
    }
    ws.text(true);
    // Reading starts only once the handshake is through, since a WebSocket read needs an open
    // stream.
    impl->startReading();
    return std::unique_ptr<RawGame>(new RawGame(std::move(impl)));
}

bool RawGame::send(const std::string& text) {
    return !impl_->awaitOnLoop(
        [&](auto done) { impl_->ws.async_write(net::buffer(text), std::move(done)); });
}

std::optional<wire::ServerFrame> RawGame::next(std::chrono::milliseconds patience) {
    std::unique_lock lock(impl_->mutex);
    // The wait ends with a frame or with the end of the connection. Looking at frames again tells
    // the two apart, so frames that came before the end are handed out first. A frame that does
    // not parse also gives none.
    if (!impl_->changed.wait_for(lock, patience,
                                 [&] { return !impl_->frames.empty() || impl_->ended; }) ||
        impl_->frames.empty()) {
        return std::nullopt;
    }
    const std::string text = std::move(impl_->frames.front());
    impl_->frames.pop_front();
    return wire::parseServerFrame(text);
}

std::optional<wire::Answer> RawGame::answerWith(const std::string& part,
                                                std::chrono::milliseconds patience) {
    // One deadline covers all the frames skipped: if an unfitting one comes after 5 of 20 seconds,
    // the next wait gets the 15 that are left.
    const auto until = std::chrono::steady_clock::now() + patience;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        std::optional<wire::ServerFrame> frame = next(left);
        if (!frame) {
            return std::nullopt;
        }
        if (auto* answer = std::get_if<wire::Answer>(&*frame);
            answer && answer->text.find(part) != std::string::npos) {
            return *answer;
        }
    }
}

bool RawGame::closedWithin(std::chrono::milliseconds patience) {
    std::unique_lock lock(impl_->mutex);
    // Frames still in the queue do not matter here and stay there for next.
    return impl_->changed.wait_for(lock, patience, [&] { return impl_->ended; });
}

void RawGame::drop() {
    impl_->onLoop([&] { impl_->closeSocket(); });
}

void RawGame::leave() {
    // The result of the close is not looked at, so leave returns in the same way when the
    // connection had already ended.
    impl_->awaitOnLoop(
        [&](auto done) { impl_->ws.async_close(websocket::close_code::normal, std::move(done)); });
}

}  // namespace gridora::gateway::testing
