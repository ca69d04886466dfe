#include "apps/gateway/server/gateway.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <algorithm>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "apps/gateway/server/push_listener.h"
#include "apps/gateway/server/session_shard.h"
#include "apps/gateway/server/session_token.h"
#include "apps/gateway/store/service_keys.h"
#include "gridora/util/json_text.h"
#include "gridora/util/ztutils.h"

namespace gridora::gateway {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

namespace {

using WebSocket = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

constexpr const char* kKeyExchangeGroups = "X25519:P-256:P-384";

// Frames over the limit are read whole up to this many times it, to say why before closing;
// larger ones end the connection at once.
constexpr std::size_t kReadBeyondLimit = 4;

// How many connections each address holds.
class AddressCounts {
public:
    explicit AddressCounts(int limit) : limit_(limit) {}

    // False when the address holds its limit already; the connection counts either way.
    bool add(const std::string& address) {
        std::lock_guard lock(mutex_);
        return ++counts_[address] <= limit_;
    }
    void remove(const std::string& address) {
        std::lock_guard lock(mutex_);
        if (--counts_[address] <= 0) {
            counts_.erase(address);
        }
    }
    std::size_t total() const {
        std::lock_guard lock(mutex_);
        std::size_t sum = 0;
        for (const auto& [address, count] : counts_) {
            sum += static_cast<std::size_t>(count);
        }
        return sum;
    }

private:
    const int limit_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, int> counts_;
};

}  // namespace

struct Gateway::Impl {
    explicit Impl(GatewaySettings settingsIn, TokenSigner signerIn)
        : settings(std::move(settingsIn)),
          signer(std::move(signerIn)),
          id(ztutils::randomHexDigits(16)),
          addresses(settings.limits.connectionsPerAddress),
          tls(ssl::context::tls_server),
          acceptor(io) {}

    SessionShard& shardOf(std::string_view player) {
        return *shards[std::hash<std::string_view>{}(player) % shards.size()];
    }
    void accept();

    const GatewaySettings settings;
    const TokenSigner signer;
    const std::string id;
    // Before the loop: the connections that its handlers still hold count themselves out here.
    AddressCounts addresses;
    ssl::context tls;
    net::io_context io;
    tcp::acceptor acceptor;
    std::vector<std::unique_ptr<SessionShard>> shards;
    std::unique_ptr<PushListener> listener;
    std::vector<std::thread> threads;
};

namespace {

class Connection final : public GameLink, public std::enable_shared_from_this<Connection> {
public:
    Connection(Gateway::Impl& gateway, tcp::socket socket, std::string address, bool overLimit)
        : gateway_(gateway),
          limits_(gateway.settings.limits),
          ws_(std::move(socket), gateway.tls),
          address_(std::move(address)),
          overLimit_(overLimit),
          budget_(limits_.framesPerSecond, limits_.burst) {}

    ~Connection() override { gateway_.addresses.remove(address_); }

    void start() {
        beast::get_lowest_layer(ws_).expires_after(gateway_.settings.handshakeTimeout);
        ws_.next_layer().async_handshake(
            ssl::stream_base::server,
            [self = shared_from_this()](beast::error_code error) { self->onTls(error); });
    }

    void send(std::string frame) override {
        net::post(ws_.get_executor(),
                  [self = shared_from_this(), frame = std::move(frame)]() mutable {
                      self->queue(std::move(frame));
                  });
    }

    void welcome(const std::string& player, const std::string& session,
                 const wire::Welcome& welcome) override {
        net::post(ws_.get_executor(), [self = shared_from_this(), player, session, welcome] {
            self->player_ = player;
            self->session_ = session;
            self->state_ = State::Ready;
            self->queue(wire::frameText(welcome));
        });
    }

    void refuse(wire::Refusal reason) override {
        net::post(ws_.get_executor(),
                  [self = shared_from_this(), reason] { self->refuseHere(reason); });
    }

private:
    enum class State { Handshake, Greeting, SigningOn, Ready, Closing };

    void onTls(beast::error_code error) {
        if (error) {
            return;
        }
        beast::get_lowest_layer(ws_).expires_never();
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = gateway_.settings.handshakeTimeout;
        timeouts.idle_timeout = gateway_.settings.idleTimeout;
        timeouts.keep_alive_pings = true;
        ws_.set_option(timeouts);
        ws_.read_message_max(limits_.frameBytes * kReadBeyondLimit);
        ws_.async_accept([self = shared_from_this()](beast::error_code acceptError) {
            self->onAccepted(acceptError);
        });
    }

    void onAccepted(beast::error_code error) {
        if (error) {
            return;
        }
        ws_.text(true);
        state_ = State::Greeting;
        if (overLimit_) {
            refuseHere(wire::Refusal::TooManyConnections);
            return;
        }
        read();
    }

    void read() {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, std::size_t) {
            self->onRead(error);
        });
    }

    void onRead(beast::error_code error) {
        if (error) {
            ended(error == websocket::error::closed &&
                  ws_.reason().code == websocket::close_code::normal);
            return;
        }
        const std::string text = beast::buffers_to_string(buffer_.data());
        buffer_.consume(buffer_.size());
        if (state_ == State::Closing) {
            return;
        }
        if (const std::optional<wire::Refusal> refusal = take(text)) {
            refuseHere(*refusal);
            return;
        }
        read();
    }

    // Takes one frame; the refusal when it breaks a rule.
    std::optional<wire::Refusal> take(const std::string& text) {
        if (text.size() > limits_.frameBytes) {
            return wire::Refusal::TooLarge;
        }
        if (!budget_.take()) {
            return wire::Refusal::TooFast;
        }
        std::optional<wire::ClientFrame> frame = wire::parseClientFrame(text);
        if (!frame) {
            return wire::Refusal::Malformed;
        }
        if (auto* hello = std::get_if<wire::Hello>(&*frame)) {
            return greet(std::move(*hello));
        }
        if (auto* resume = std::get_if<wire::Resume>(&*frame)) {
            return comeBack(std::move(*resume));
        }
        return run(std::get<wire::Command>(*frame));
    }

    std::optional<wire::Refusal> greet(wire::Hello hello) {
        if (state_ != State::Greeting) {
            return wire::Refusal::Malformed;
        }
        state_ = State::SigningOn;
        SessionShard& shard = gateway_.shardOf(hello.device);
        shard.hello(shared_from_this(), std::move(hello));
        return std::nullopt;
    }

    std::optional<wire::Refusal> comeBack(wire::Resume resume) {
        if (state_ != State::Greeting) {
            return wire::Refusal::Malformed;
        }
        std::optional<TokenClaims> claims =
            gateway_.signer.verify(resume.token, std::chrono::system_clock::now());
        if (!claims) {
            return wire::Refusal::BadToken;
        }
        state_ = State::SigningOn;
        SessionShard& shard = gateway_.shardOf(claims->player);
        shard.resume(shared_from_this(), std::move(*claims), std::move(resume));
        return std::nullopt;
    }

    std::optional<wire::Refusal> run(const wire::Command& command) {
        if (state_ != State::Ready) {
            return wire::Refusal::NotSignedIn;
        }
        Json::Value parsed;
        if (!json::parse(command.text, parsed) || !parsed.isObject()) {
            return wire::Refusal::Malformed;
        }
        if (pending_ >= limits_.pendingPerConnection) {
            return wire::Refusal::TooBusy;
        }
        ++pending_;
        gateway_.shardOf(player_).command(
            this, session_, std::move(parsed), command.seq, [self = shared_from_this()] {
                net::post(self->ws_.get_executor(), [self] { --self->pending_; });
            });
        return std::nullopt;
    }

    void queue(std::string frame) {
        if (state_ == State::Closing) {
            return;
        }
        if (outgoing_.size() >= limits_.queuedFramesOut) {
            refuseHere(wire::Refusal::TooBusy);
            return;
        }
        outgoing_.push_back(std::move(frame));
        if (outgoing_.size() == 1) {
            write();
        }
    }

    void write() {
        ws_.async_write(net::buffer(outgoing_.front()),
                        [self = shared_from_this()](beast::error_code error, std::size_t) {
                            self->onWritten(error);
                        });
    }

    void onWritten(beast::error_code error) {
        if (error) {
            return;  // the read sees the end too
        }
        outgoing_.pop_front();
        if (!outgoing_.empty()) {
            write();
        } else if (state_ == State::Closing) {
            close();
        }
    }

    void refuseHere(wire::Refusal reason) {
        if (state_ == State::Closing) {
            return;
        }
        const bool wasReady = state_ == State::Ready;
        const bool writing = !outgoing_.empty();
        outgoing_.push_back(wire::frameText(wire::Refused{reason}));
        state_ = State::Closing;
        if (wasReady) {
            // A refused game comes back as a new connection: the session waits for it.
            gateway_.shardOf(player_).closed(this, session_, false);
        }
        if (!writing) {
            write();
        }
    }

    void close() {
        ws_.async_close(websocket::close_code::policy_error,
                        [self = shared_from_this()](beast::error_code) {});
    }

    void ended(bool forGood) {
        if (state_ == State::Ready) {
            gateway_.shardOf(player_).closed(this, session_, forGood);
        }
        state_ = State::Closing;
    }

    Gateway::Impl& gateway_;
    const GatewayLimits& limits_;
    WebSocket ws_;
    const std::string address_;
    const bool overLimit_;
    wire::FrameBudget budget_;
    beast::flat_buffer buffer_;
    std::deque<std::string> outgoing_;
    State state_ = State::Handshake;
    std::string player_;
    std::string session_;
    std::size_t pending_ = 0;
};

}  // namespace

void Gateway::Impl::accept() {
    acceptor.async_accept(
        net::make_strand(io), [this](beast::error_code error, tcp::socket socket) {
            if (error == net::error::operation_aborted) {
                return;
            }
            if (!error) {
                beast::error_code ignored;
                const std::string address = socket.remote_endpoint(ignored).address().to_string();
                const bool overLimit = !addresses.add(address);
                std::make_shared<Connection>(*this, std::move(socket), address, overLimit)->start();
            }
            accept();
        });
}

Gateway::Gateway(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Gateway::~Gateway() {
    impl_->io.stop();
    for (std::thread& thread : impl_->threads) {
        thread.join();
    }
    impl_->listener.reset();
    for (auto& shard : impl_->shards) {
        shard->stop();
    }
}

int Gateway::port() const {
    beast::error_code ignored;
    return impl_->acceptor.local_endpoint(ignored).port();
}

const std::string& Gateway::id() const {
    return impl_->id;
}

std::size_t Gateway::connections() const {
    return impl_->addresses.total();
}

namespace {

std::string loadTls(ssl::context& tls, const GatewaySettings& settings) {
    beast::error_code error;
    tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                    ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    // Most games are quiet most of the time: their buffers go back between records.
    SSL_CTX_set_mode(tls.native_handle(), SSL_MODE_RELEASE_BUFFERS);
    // The quick key exchanges first, whatever the machine's defaults put first.
    SSL_CTX_set1_groups_list(tls.native_handle(), kKeyExchangeGroups);
    tls.use_certificate_chain_file(settings.certificateFile, error);
    if (error) {
        return "cannot read the certificate " + settings.certificateFile;
    }
    tls.use_private_key_file(settings.keyFile, ssl::context::pem, error);
    if (error) {
        return "cannot read the key " + settings.keyFile;
    }
    return {};
}

std::string listen(tcp::acceptor& acceptor, const GatewaySettings& settings) {
    beast::error_code error;
    const net::ip::address host = net::ip::make_address(settings.listenHost, error);
    if (error) {
        return "not an address to listen on: " + settings.listenHost;
    }
    const tcp::endpoint endpoint(host, static_cast<unsigned short>(settings.port));
    acceptor.open(endpoint.protocol(), error);
    acceptor.set_option(net::socket_base::reuse_address(true), error);
    acceptor.bind(endpoint, error);
    if (error) {
        return "cannot listen on " + settings.listenHost + ":" + std::to_string(settings.port);
    }
    acceptor.listen(net::socket_base::max_listen_connections, error);
    return error ? "cannot listen" : "";
}

}  // namespace

std::unique_ptr<Gateway> Gateway::start(GatewaySettings settings, std::string& problem) {
    std::optional<TokenSigner> signer = TokenSigner::withSecret(settings.secret);
    if (!signer) {
        problem = "the token secret must be at least 32 bytes";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>(std::move(settings), std::move(*signer));
    const GatewaySettings& s = impl->settings;
    if (problem = loadTls(impl->tls, s); !problem.empty()) {
        return nullptr;
    }
    for (int i = 0; i < std::max(1, s.shards); ++i) {
        std::unique_ptr<RedisConnection> redis =
            RedisConnection::open(s.redis, s.redisConnectTimeout, s.redisReplyTimeout);
        if (!redis) {
            problem = "cannot reach the server at " + s.redis.text();
            return nullptr;
        }
        impl->shards.push_back(
            std::make_unique<SessionShard>(s, impl->id, impl->signer, std::move(redis)));
    }
    Impl* raw = impl.get();
    impl->listener = std::make_unique<PushListener>(
        s.redis, s.redisConnectTimeout, keys::pushChannel(impl->id),
        PushListener::Handlers{[raw](Push push) {
                                   SessionShard& shard = raw->shardOf(push.player);
                                   shard.pushed(std::move(push));
                               },
                               [raw] {
                                   for (auto& shard : raw->shards) {
                                       shard->catchUpAll();
                                   }
                               }});
    if (!impl->listener->awaitSubscribed(std::chrono::seconds(5))) {
        problem = "cannot subscribe at the server " + s.redis.text();
        return nullptr;
    }
    if (problem = listen(impl->acceptor, s); !problem.empty()) {
        return nullptr;
    }
    impl->accept();
    for (int i = 0; i < std::max(1, s.ioThreads); ++i) {
        impl->threads.emplace_back([raw] { raw->io.run(); });
    }
    return std::unique_ptr<Gateway>(new Gateway(std::move(impl)));
}

}  // namespace gridora::gateway
