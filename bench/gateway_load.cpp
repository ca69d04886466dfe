#include "bench/gateway_load.h"

#include <netinet/in.h>
#include <openssl/ssl.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "apps/gateway/wire/wire.h"
#include "gridora/util/json_text.h"

namespace gridora::bench {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
namespace wire = gateway::wire;

namespace {

class Player;

constexpr std::string_view kNamePrefix = "load-";
constexpr const char* kHost = "localhost";
constexpr std::chrono::milliseconds kPollEvery{5};

std::string hex32(uint64_t high, uint64_t low) {
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(high),
                  static_cast<unsigned long long>(low));
    return text;
}

std::string deviceOf(std::size_t player) {
    return hex32(0x6c6f6164, player);
}

std::string keyOf(std::size_t player) {
    return hex32(player * 0x9e3779b97f4a7c15ULL, ~player);
}

// Asio keeps its verify callback in the connection's app data: the player has a slot of its own.
int playerSlot() {
    static const int slot = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return slot;
}

std::string commandFrame(std::string text) {
    return wire::frameText(wire::Command{std::move(text)});
}

// The newest session that the gateway on each port gave: a handshake that offers it resumes
// it, and neither side signs or checks the certificate again.
class TlsSessions {
public:
    TlsSessions() = default;
    ~TlsSessions() {
        for (const auto& [port, session] : sessions_) {
            SSL_SESSION_free(session);
        }
    }
    TlsSessions(const TlsSessions&) = delete;
    TlsSessions& operator=(const TlsSessions&) = delete;

    // Takes over the reference to session.
    void keep(int port, SSL_SESSION* session) {
        std::lock_guard lock(mutex_);
        SSL_SESSION*& held = sessions_[port];
        if (held != nullptr) {
            SSL_SESSION_free(held);
        }
        held = session;
    }

    void offer(int port, SSL* ssl) {
        std::lock_guard lock(mutex_);
        if (const auto it = sessions_.find(port); it != sessions_.end()) {
            SSL_set_session(ssl, it->second);
        }
    }

private:
    std::mutex mutex_;
    std::unordered_map<int, SSL_SESSION*> sessions_;
};

// A thread with its event loop, and the players of it waiting for their turn to connect.
struct Worker {
    net::io_context io{1};
    net::executor_work_guard<net::io_context::executor_type> work = net::make_work_guard(io);
    std::deque<Player*> waiting;
    std::size_t handshaking = 0;
    std::thread thread;
};

}  // namespace

struct LoadClient::Impl {
    Impl(LoadSettings settingsIn, AnswerHandler onAnswerIn);
    ~Impl();

    Worker& workerOf(std::size_t player) { return *workers[player % workers.size()]; }
    void launchWaiting(Worker& worker);

    const LoadSettings settings;
    const AnswerHandler onAnswer;
    ssl::context tls{ssl::context::tls_client};
    TlsSessions sessions;
    std::vector<std::unique_ptr<Worker>> workers;
    mutable std::mutex playersMutex;
    // After the workers: a player's socket goes before its event loop.
    std::vector<std::unique_ptr<Player>> players;
    std::atomic<std::size_t> signedIn{0};
    std::atomic<std::size_t> failed{0};
    std::atomic<std::size_t> dropped{0};
};

namespace {

class Player {
public:
    Player(LoadClient::Impl& client, Worker& worker, std::size_t index, int port,
           net::ip::address_v4 source)
        : client_(client),
          worker_(worker),
          index_(index),
          port_(port),
          source_(source),
          ws_(worker.io, client.tls) {}

    void start() {
        auto& socket = beast::get_lowest_layer(ws_);
        beast::error_code error;
        socket.open(tcp::v4(), error);
        if (!error) {
            // The port is chosen at connect, for the gateway's address and port together.
            const int on = 1;
            setsockopt(socket.native_handle(), IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &on, sizeof on);
            socket.bind(tcp::endpoint(source_, 0), error);
        }
        if (!error) {
            socket.set_option(tcp::no_delay(true), error);
        }
        if (error) {
            end();
            return;
        }
        const tcp::endpoint gateway(net::ip::address_v4::loopback(),
                                    static_cast<unsigned short>(port_));
        socket.async_connect(gateway, [this](beast::error_code failed) { onConnected(failed); });
    }

    void send(std::function<std::string()> compose) {
        net::post(worker_.io, [this, compose = std::move(compose)] {
            if (state_ == State::Ready) {
                queue(commandFrame(compose()));
            }
        });
    }

    void keepSession(SSL_SESSION* session) { client_.sessions.keep(port_, session); }

private:
    enum class State { Connecting, Greeting, SigningIn, Ready, Ended };

    void onConnected(beast::error_code error) {
        if (error) {
            end();
            return;
        }
        SSL* ssl = ws_.next_layer().native_handle();
        SSL_set_tlsext_host_name(ssl, kHost);
        SSL_set_ex_data(ssl, playerSlot(), this);
        client_.sessions.offer(port_, ssl);
        ws_.next_layer().set_verify_callback(ssl::host_name_verification(kHost));
        ws_.next_layer().async_handshake(ssl::stream_base::client,
                                         [this](beast::error_code failed) { onTls(failed); });
    }

    void onTls(beast::error_code error) {
        if (error) {
            end();
            return;
        }
        ws_.async_handshake(kHost, "/", [this](beast::error_code failed) { onOpened(failed); });
    }

    void onOpened(beast::error_code error) {
        if (error) {
            end();
            return;
        }
        ws_.text(true);
        state_ = State::Greeting;
        read();
        queue(wire::frameText(
            wire::Hello{deviceOf(index_), keyOf(index_), loadPlayerName(index_), ""}));
    }

    void read() {
        ws_.async_read(buffer_, [this](beast::error_code error, std::size_t) { onRead(error); });
    }

    void onRead(beast::error_code error) {
        const LoadClock::time_point received = LoadClock::now();
        if (error) {
            end();
            return;
        }
        const std::string text = beast::buffers_to_string(buffer_.data());
        buffer_.consume(buffer_.size());
        take(text, received);
        if (state_ != State::Ended) {
            read();
        }
    }

    void take(const std::string& text, LoadClock::time_point received) {
        const std::optional<wire::ServerFrame> frame = wire::parseServerFrame(text);
        if (!frame) {
            return;
        }
        if (std::holds_alternative<wire::Welcome>(*frame) && state_ == State::Greeting) {
            state_ = State::SigningIn;
            queue(commandFrame(R"({"command":"googlelogin"})"));
        } else if (std::holds_alternative<wire::Refused>(*frame)) {
            end();
        } else if (const auto* answer = std::get_if<wire::Answer>(&*frame)) {
            answered(*answer, received);
        }
    }

    void answered(const wire::Answer& answer, LoadClock::time_point received) {
        Json::Value parsed;
        if (!json::parse(answer.text, parsed)) {
            return;
        }
        LoadAnswer load{json::stringMember(parsed, "command"),
                        json::stringMember(parsed, "ret_msg"), !answer.entry.empty(), received};
        if (state_ == State::SigningIn && load.command == "googlelogin") {
            signedOn(json::stringMember(parsed, "ret_code") == "0");
        } else if (state_ == State::Ready) {
            client_.onAnswer(index_, load);
        }
    }

    void signedOn(bool ok) {
        if (!ok) {
            end();
            return;
        }
        state_ = State::Ready;
        ++client_.signedIn;
        handshakeOver();
    }

    void handshakeOver() {
        --worker_.handshaking;
        client_.launchWaiting(worker_);
    }

    void queue(std::string frame) {
        outgoing_.push_back(std::move(frame));
        if (outgoing_.size() == 1) {
            write();
        }
    }

    void write() {
        ws_.async_write(net::buffer(outgoing_.front()),
                        [this](beast::error_code error, std::size_t) { onWritten(error); });
    }

    void onWritten(beast::error_code error) {
        if (error) {
            return;  // the read sees the end too
        }
        outgoing_.pop_front();
        if (!outgoing_.empty() && state_ != State::Ended) {
            write();
        }
    }

    void end() {
        if (state_ == State::Ended) {
            return;
        }
        if (state_ == State::Ready) {
            ++client_.dropped;
        } else {
            ++client_.failed;
            handshakeOver();
        }
        state_ = State::Ended;
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).close(ignored);
    }

    LoadClient::Impl& client_;
    Worker& worker_;
    const std::size_t index_;
    const int port_;
    const net::ip::address_v4 source_;
    websocket::stream<ssl::stream<tcp::socket>> ws_;
    beast::flat_buffer buffer_;
    std::deque<std::string> outgoing_;
    State state_ = State::Connecting;
};

int keepNewSession(SSL* ssl, SSL_SESSION* session) {
    static_cast<Player*>(SSL_get_ex_data(ssl, playerSlot()))->keepSession(session);
    return 1;  // the reference is kept
}

net::ip::address_v4 sourceAddress(std::size_t player, int addresses) {
    const auto last = static_cast<unsigned>(player % static_cast<std::size_t>(addresses)) + 1;
    return net::ip::address_v4((127u << 24) | last);
}

}  // namespace

std::string loadPlayerName(std::size_t player) {
    return std::string(kNamePrefix) + std::to_string(player);
}

std::optional<std::size_t> loadPlayerOfName(std::string_view name) {
    if (!name.starts_with(kNamePrefix)) {
        return std::nullopt;
    }
    std::size_t player = 0;
    const char* first = name.data() + kNamePrefix.size();
    const char* last = name.data() + name.size();
    const auto [end, error] = std::from_chars(first, last, player);
    return error == std::errc() && end == last ? std::optional(player) : std::nullopt;
}

LoadClient::Impl::Impl(LoadSettings settingsIn, AnswerHandler onAnswerIn)
    : settings(std::move(settingsIn)), onAnswer(std::move(onAnswerIn)) {
    beast::error_code ignored;
    tls.set_verify_mode(ssl::verify_peer);
    tls.load_verify_file(settings.caFile, ignored);
    SSL_CTX* context = tls.native_handle();
    // The groups that games offer first wherever the system's settings do not say otherwise.
    SSL_CTX_set1_groups_list(context, "X25519:P-256");
    SSL_CTX_set_session_cache_mode(context,
                                   SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
    SSL_CTX_sess_set_new_cb(context, keepNewSession);
    for (int i = 0; i < std::max(1, settings.threads); ++i) {
        auto worker = std::make_unique<Worker>();
        worker->thread = std::thread([&io = worker->io] { io.run(); });
        workers.push_back(std::move(worker));
    }
}

LoadClient::Impl::~Impl() {
    for (auto& worker : workers) {
        worker->work.reset();
        worker->io.stop();
    }
    for (auto& worker : workers) {
        worker->thread.join();
    }
    players.clear();
}

void LoadClient::Impl::launchWaiting(Worker& worker) {
    while (!worker.waiting.empty() && worker.handshaking < settings.handshakesPerThread) {
        Player* next = worker.waiting.front();
        worker.waiting.pop_front();
        ++worker.handshaking;
        next->start();
    }
}

LoadClient::LoadClient(LoadSettings settings, AnswerHandler onAnswer)
    : impl_(std::make_unique<Impl>(std::move(settings), std::move(onAnswer))) {}

LoadClient::~LoadClient() = default;

std::size_t LoadClient::addSignedIn(std::size_t count, const std::vector<int>& ports,
                                    std::chrono::milliseconds patience) {
    const std::size_t signedBefore = impl_->signedIn;
    const std::size_t settledBefore = signedBefore + impl_->failed;
    std::vector<std::vector<Player*>> fresh(impl_->workers.size());
    {
        std::lock_guard lock(impl_->playersMutex);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t index = impl_->players.size();
            Worker& worker = impl_->workerOf(index);
            impl_->players.push_back(std::make_unique<Player>(
                *impl_, worker, impl_->settings.firstPlayer + index, ports[index % ports.size()],
                sourceAddress(index, std::max(1, impl_->settings.sourceAddresses))));
            fresh[index % fresh.size()].push_back(impl_->players.back().get());
        }
    }
    for (std::size_t w = 0; w < fresh.size(); ++w) {
        Worker& worker = *impl_->workers[w];
        net::post(worker.io, [this, &worker, mine = std::move(fresh[w])] {
            worker.waiting.insert(worker.waiting.end(), mine.begin(), mine.end());
            impl_->launchWaiting(worker);
        });
    }
    const auto until = LoadClock::now() + patience;
    while (impl_->signedIn + impl_->failed - settledBefore < count && LoadClock::now() < until) {
        std::this_thread::sleep_for(kPollEvery);
    }
    return impl_->signedIn - signedBefore;
}

std::size_t LoadClient::size() const {
    std::lock_guard lock(impl_->playersMutex);
    return impl_->players.size();
}

std::size_t LoadClient::dropped() const {
    return impl_->dropped;
}

void LoadClient::send(std::size_t player, std::function<std::string()> compose) {
    Player* target = nullptr;
    {
        std::lock_guard lock(impl_->playersMutex);
        target = impl_->players.at(player - impl_->settings.firstPlayer).get();
    }
    target->send(std::move(compose));
}

void LoadClient::sync() {
    std::vector<std::future<void>> done;
    for (auto& worker : impl_->workers) {
        auto ran = std::make_shared<std::promise<void>>();
        done.push_back(ran->get_future());
        net::post(worker->io, [ran] { ran->set_value(); });
    }
    for (std::future<void>& each : done) {
        each.wait();
    }
}

}  // namespace gridora::bench
