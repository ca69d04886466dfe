#include "apps/desktop/game_service/gateway_client.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <random>
#include <thread>
#include <utility>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "apps/gateway/wire/wire.h"
#include "gridora/util/json_text.h"

namespace gridora::desktop::game_service {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = boost::asio::ssl;
namespace websocket = boost::beast::websocket;
namespace wire = gateway::wire;
using tcp = boost::asio::ip::tcp;
using ErrorCode = boost::system::error_code;

namespace {

// Commands waiting beyond this many mean the gateway has been away too long; more are refused
// rather than kept.
constexpr std::size_t kMaxWaitingCommands = 256;
// Half of it without a frame sends a ping, all of it ends the connection: a gateway that died
// without closing is noticed.
constexpr std::chrono::seconds kIdleTimeout{20};
constexpr std::chrono::seconds kFarewellWait{2};

constexpr std::string_view kNotACommand = "not a game-service command";
constexpr std::string_view kBusy = "the game service is busy";
constexpr std::string_view kNoProfile =
    "The game service found no profile: the game's folder cannot be written.";
constexpr std::string_view kDeviceRefused =
    "The game service refused this device: its key is not the one it first signed in with.";

std::string unreachable(const GatewayClientSettings& settings) {
    return "The game service at " + settings.host + ":" + std::to_string(settings.port) +
           " cannot be reached.";
}

std::string unusableAuthority(const std::string& file) {
    return "The game service's certificate authority cannot be read from \"" + file + "\".";
}

using wire::channelAnswer;

std::string commandText(std::string_view name) {
    Json::Value command(Json::objectValue);
    command["command"] = std::string(name);
    return json::styled(command);
}

bool isIpAddress(const std::string& host) {
    ErrorCode error;
    asio::ip::make_address(host, error);
    return !error;
}

// The certificate must name the host: an address as an address, a name as a DNS name (which SNI
// names too; SNI carries no addresses).
bool expectPeer(SSL* tls, const std::string& host) {
    X509_VERIFY_PARAM* param = SSL_get0_param(tls);
    if (isIpAddress(host)) {
        return X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1;
    }
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    return SSL_set1_host(tls, host.c_str()) == 1 &&
           SSL_set_tlsext_host_name(tls, host.c_str()) == 1;
}

std::string hostHeader(const GatewayClientSettings& settings) {
    const bool v6 = settings.host.find(':') != std::string::npos;
    return (v6 ? "[" + settings.host + "]" : settings.host) + ":" + std::to_string(settings.port);
}

// One attempt's connection and what its operations in flight use; they hold it until they end.
struct Connection {
    Connection(asio::io_context& io, ssl::context& tls) : resolver(io), ws(io, tls) {}

    tcp::resolver resolver;
    websocket::stream<beast::ssl_stream<beast::tcp_stream>> ws;
    beast::flat_buffer incoming;
    std::string firstFrame;
    std::string outgoing;
    bool open = false;  // the WebSocket handshake is done
    bool welcomed = false;
    bool writing = false;
    bool closing = false;
};
using ConnectionPtr = std::shared_ptr<Connection>;

}  // namespace

ChannelTextKind kindOf(std::string_view text) {
    Json::Value object;
    if (!json::parse(text, object) || !object.isObject()) {
        return {};
    }
    ChannelTextKind kind{
        json::stringMember(object, "command"), json::stringMember(object, "ret_code"), {}};
    Json::Value event;
    if (kind.command == "onsetdata" && json::parse(json::stringMember(object, "ret_msg"), event)) {
        kind.roomEvent = json::stringMember(event, "setdatacom");
    }
    return kind;
}

struct GatewayClient::Worker {
    Worker(GatewayClientSettings settings, GameServiceOutlets outlets);
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    std::string command(std::string_view text);

    // The rest runs on the client's thread.
    std::optional<std::string> setUpTls();
    void connect();
    std::optional<std::string> firstFrame();
    void resolved(const ConnectionPtr& c, const ErrorCode& error,
                  const tcp::resolver::results_type& endpoints);
    void reached(const ConnectionPtr& c, const ErrorCode& error);
    void secured(const ConnectionPtr& c, const ErrorCode& error);
    void opened(const ConnectionPtr& c, const ErrorCode& error);
    bool isCurrent(const ConnectionPtr& c) const { return c == connection; }

    void read(const ConnectionPtr& c);
    void received(const ConnectionPtr& c, const ErrorCode& error);
    void handle(const ConnectionPtr& c, const wire::ServerFrame& frame);
    void welcome(const ConnectionPtr& c, const wire::Welcome& welcome);
    void startNewSession();
    void sendAgainUnconfirmed(uint64_t taken);
    void confirm(uint64_t taken);
    void relay(const wire::Answer& answer);
    void follow(const std::string& answer);
    void refused(const ConnectionPtr& c, wire::Refusal reason);

    template <class Done>
    void send(const ConnectionPtr& c, std::string frame, Done done);
    void commandsArrived();
    void flush(const ConnectionPtr& c);
    void paceLater(const ConnectionPtr& c);
    void answerWhileStopped();

    void lost(const ConnectionPtr& c);
    void retryLater();
    std::chrono::milliseconds retryDelay();
    void startRoomClock();
    void endMatch();
    void roomBroke();

    void deliver(std::string answer) const;
    void show(std::string text) const;
    void failSignIn(std::string_view problem) const;
    void stopForGood(std::string problem);

    void leave();
    void closeNormally(const ConnectionPtr& c);
    void farewellDone();

    const GatewayClientSettings settings;
    const GameServiceOutlets outlets;
    // Before the io_context: the streams its handlers still hold at the end use it.
    ssl::context tls{ssl::context::tls_client};
    asio::io_context io{1};
    asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
    asio::steady_timer retryTimer{io};
    asio::steady_timer paceTimer{io};
    // Under the gateway's rate, so that frames bunched on their way to it still pass.
    wire::FrameBudget budget{wire::kFramesPerSecond * 3 / 4, wire::kFrameBurst * 3 / 4};
    bool pacing = false;
    asio::steady_timer roomTimer{io};
    std::minstd_rand random{std::random_device{}()};

    // Owned by the client's thread.
    ConnectionPtr connection;
    std::string token;
    std::string lastMatch;  // of the last relayed message, what a resume names as seen
    std::string lastEntry;
    int failures = 0;  // attempts since the last welcome
    // The first connection's outcome is known: a welcome, or the player was told it failed.
    bool startSettled = false;
    bool inMatch = false;
    bool wantsSignIn = false;
    std::optional<std::string> stopReason;  // offline for good, and why
    bool leaving = false;

    // Sent and not yet confirmed run: sent again after a resume. Their numbers count up from
    // the session's first command.
    std::deque<wire::Command> unconfirmed;
    uint64_t lastSeq = 0;

    // Shared with the callers' threads. A command that was sent once keeps its number.
    std::mutex mutex;
    std::condition_variable farewell;
    std::deque<wire::Command> waiting;
    bool farewellFinished = false;
    std::atomic<bool> online{false};

    std::thread thread;
};

GatewayClient::Worker::Worker(GatewayClientSettings settingsIn, GameServiceOutlets outletsIn)
    : settings(std::move(settingsIn)),
      outlets(std::move(outletsIn)),
      wantsSignIn(settings.signInAtStart) {
    std::optional<std::string> problem = setUpTls();
    thread = std::thread([this] { io.run(); });
    asio::post(io, [this, problem = std::move(problem)] {
        if (problem) {
            stopForGood(*problem);
        } else {
            connect();
        }
    });
}

GatewayClient::Worker::~Worker() {
    asio::post(io, [this] { leave(); });
    {
        std::unique_lock lock(mutex);
        farewell.wait_for(lock, kFarewellWait, [this] { return farewellFinished; });
    }
    io.stop();
    thread.join();
}

std::string GatewayClient::Worker::command(std::string_view text) {
    Json::Value parsed;
    if (!json::parse(text, parsed) || !parsed.isObject() || !parsed["command"].isString()) {
        return channelAnswer("", "1", kNotACommand);
    }
    const std::string name = parsed["command"].asString();
    {
        std::lock_guard lock(mutex);
        if (waiting.size() >= kMaxWaitingCommands) {
            return channelAnswer(name, "1", kBusy);
        }
        waiting.push_back({std::string(text), 0});
    }
    asio::post(io, [this] { commandsArrived(); });
    return channelAnswer(name, "0", "");
}

std::optional<std::string> GatewayClient::Worker::setUpTls() {
    SSL_CTX_set_min_proto_version(tls.native_handle(), TLS1_2_VERSION);
    // The quick key exchanges first, whatever the machine's defaults put first.
    SSL_CTX_set1_groups_list(tls.native_handle(), "X25519:P-256:P-384");
    ErrorCode error;
    tls.set_verify_mode(ssl::verify_peer, error);
    if (!error && !settings.caFile.empty()) {
        tls.load_verify_file(settings.caFile, error);
    }
    if (error || settings.caFile.empty()) {
        return unusableAuthority(settings.caFile);
    }
    return std::nullopt;
}

void GatewayClient::Worker::connect() {
    if (leaving || stopReason) {
        return;
    }
    std::optional<std::string> first = firstFrame();
    if (!first) {
        stopForGood(std::string(kNoProfile));
        return;
    }
    auto c = std::make_shared<Connection>(io, tls);
    c->firstFrame = std::move(*first);
    connection = c;
    c->resolver.async_resolve(
        settings.host, std::to_string(settings.port),
        [this, c](const ErrorCode& error, const tcp::resolver::results_type& endpoints) {
            resolved(c, error, endpoints);
        });
}

// A resume while there is a session to resume; else a hello, which needs the device.
std::optional<std::string> GatewayClient::Worker::firstFrame() {
    if (!token.empty()) {
        return wire::frameText(wire::ClientFrame{
            wire::Resume{token, settings.playerName, settings.inviteName, lastMatch, lastEntry}});
    }
    const std::optional<DeviceIdentity> device = settings.device ? settings.device() : std::nullopt;
    if (!device || !wire::isToken(device->id) || !wire::isToken(device->key)) {
        return std::nullopt;
    }
    return wire::frameText(wire::ClientFrame{
        wire::Hello{device->id, device->key, settings.playerName, settings.inviteName}});
}

void GatewayClient::Worker::resolved(const ConnectionPtr& c, const ErrorCode& error,
                                     const tcp::resolver::results_type& endpoints) {
    if (!isCurrent(c)) {
        return;
    }
    if (error) {
        lost(c);
        return;
    }
    // One time limit for the connection and the TLS handshake.
    beast::get_lowest_layer(c->ws).expires_after(settings.connectTimeout);
    beast::get_lowest_layer(c->ws).async_connect(
        endpoints, [this, c](const ErrorCode& error, const tcp::endpoint&) { reached(c, error); });
}

void GatewayClient::Worker::reached(const ConnectionPtr& c, const ErrorCode& error) {
    if (!isCurrent(c)) {
        return;
    }
    if (error || !expectPeer(c->ws.next_layer().native_handle(), settings.host)) {
        lost(c);
        return;
    }
    c->ws.next_layer().async_handshake(ssl::stream_base::client,
                                       [this, c](const ErrorCode& error) { secured(c, error); });
}

void GatewayClient::Worker::secured(const ConnectionPtr& c, const ErrorCode& error) {
    if (!isCurrent(c)) {
        return;
    }
    if (error) {
        lost(c);
        return;
    }
    // From here the WebSocket keeps its own time.
    beast::get_lowest_layer(c->ws).expires_never();
    websocket::stream_base::timeout timeout{};
    timeout.handshake_timeout = settings.connectTimeout;
    timeout.idle_timeout = kIdleTimeout;
    timeout.keep_alive_pings = true;
    c->ws.set_option(timeout);
    c->ws.read_message_max(wire::kMaxFrameBytes);
    c->ws.text(true);
    c->ws.async_handshake(hostHeader(settings), "/",
                          [this, c](const ErrorCode& error) { opened(c, error); });
}

void GatewayClient::Worker::opened(const ConnectionPtr& c, const ErrorCode& error) {
    if (!isCurrent(c)) {
        return;
    }
    if (error) {
        lost(c);
        return;
    }
    c->open = true;
    send(c, std::move(c->firstFrame), [this, c] { flush(c); });
    read(c);
}

void GatewayClient::Worker::read(const ConnectionPtr& c) {
    c->ws.async_read(c->incoming,
                     [this, c](const ErrorCode& error, std::size_t) { received(c, error); });
}

void GatewayClient::Worker::received(const ConnectionPtr& c, const ErrorCode& error) {
    if (!isCurrent(c) || c->closing) {
        return;
    }
    if (error) {
        lost(c);
        return;
    }
    const std::string text = beast::buffers_to_string(c->incoming.data());
    c->incoming.consume(c->incoming.size());
    // A frame that is none of the gateway's is dropped; the connection goes on.
    if (c->ws.got_text()) {
        if (const std::optional<wire::ServerFrame> frame = wire::parseServerFrame(text)) {
            handle(c, *frame);
        }
    }
    if (isCurrent(c)) {
        read(c);
    }
}

void GatewayClient::Worker::handle(const ConnectionPtr& c, const wire::ServerFrame& frame) {
    if (const auto* welcomeFrame = std::get_if<wire::Welcome>(&frame)) {
        welcome(c, *welcomeFrame);
    } else if (const auto* answer = std::get_if<wire::Answer>(&frame)) {
        relay(*answer);
    } else if (const auto* shown = std::get_if<wire::Show>(&frame)) {
        show(shown->text);
    } else if (const auto* taken = std::get_if<wire::Taken>(&frame)) {
        confirm(taken->seq);
    } else {
        refused(c, std::get<wire::Refused>(frame).reason);
    }
}

void GatewayClient::Worker::welcome(const ConnectionPtr& c, const wire::Welcome& frame) {
    token = frame.token;
    c->welcomed = true;
    online = true;
    startSettled = true;
    failures = 0;
    roomTimer.cancel();
    if (frame.resumed) {
        sendAgainUnconfirmed(frame.taken);
    } else {
        startNewSession();
    }
    flush(c);
}

// What the gateway had not run when the connection dropped goes again, first, as it was.
void GatewayClient::Worker::sendAgainUnconfirmed(uint64_t taken) {
    confirm(taken);
    std::lock_guard lock(mutex);
    waiting.insert(waiting.begin(), std::make_move_iterator(unconfirmed.begin()),
                   std::make_move_iterator(unconfirmed.end()));
    unconfirmed.clear();
}

void GatewayClient::Worker::confirm(uint64_t taken) {
    std::lock_guard lock(mutex);
    while (!unconfirmed.empty() && unconfirmed.front().seq <= taken) {
        unconfirmed.pop_front();
    }
}

// The old session, and its match, are gone, and what was sent to it.
void GatewayClient::Worker::startNewSession() {
    if (inMatch) {
        roomBroke();
    }
    endMatch();
    {
        std::lock_guard lock(mutex);
        unconfirmed.clear();
        std::erase_if(waiting, [](const wire::Command& command) { return command.seq != 0; });
        lastSeq = 0;
    }
    if (wantsSignIn) {
        std::lock_guard lock(mutex);
        waiting.push_front({commandText("googlelogin"), 0});
    }
}

void GatewayClient::Worker::relay(const wire::Answer& answer) {
    if (!answer.entry.empty()) {
        lastMatch = answer.match;
        lastEntry = answer.entry;
    }
    follow(answer.text);
    deliver(answer.text);
}

// The sign-in and the match as the answers delivered tell them.
void GatewayClient::Worker::follow(const std::string& answer) {
    const ChannelTextKind kind = kindOf(answer);
    if (kind.command == "googlelogin" && kind.code == "0") {
        wantsSignIn = true;
    } else if (kind.command == "googlelogout") {
        wantsSignIn = false;
        endMatch();
    } else if (kind.command == "onsetdata") {
        if (kind.roomEvent == "setopp") {
            inMatch = true;
        } else if (kind.roomEvent == "oppout" || kind.roomEvent == "disconroom" ||
                   kind.roomEvent == "myoutend") {
            endMatch();
        }
    }
}

void GatewayClient::Worker::refused(const ConnectionPtr& c, wire::Refusal reason) {
    if (reason == wire::Refusal::BadToken) {
        token.clear();
        if (inMatch) {
            roomBroke();
        }
        endMatch();
    } else if (reason == wire::Refusal::BadDevice) {
        stopForGood(std::string(kDeviceRefused));
    }
    lost(c);
}

template <class Done>
void GatewayClient::Worker::send(const ConnectionPtr& c, std::string frame, Done done) {
    c->outgoing = std::move(frame);
    c->writing = true;
    c->ws.async_write(asio::buffer(c->outgoing),
                      [this, c, done = std::move(done)](const ErrorCode& error, std::size_t) {
                          c->writing = false;
                          if (!isCurrent(c)) {
                              return;
                          }
                          if (c->closing) {
                              closeNormally(c);
                          } else if (error) {
                              lost(c);
                          } else {
                              done();
                          }
                      });
}

void GatewayClient::Worker::commandsArrived() {
    if (stopReason) {
        answerWhileStopped();
    } else if (connection) {
        flush(connection);
    }
}

// The first waiting command leaves the queue only once it is written, so that a connection
// lost under it takes nothing with it.
void GatewayClient::Worker::flush(const ConnectionPtr& c) {
    if (!isCurrent(c) || !c->welcomed || c->writing || c->closing) {
        return;
    }
    wire::Command next;
    {
        std::lock_guard lock(mutex);
        if (waiting.empty()) {
            return;
        }
        if (!budget.take()) {
            paceLater(c);
            return;
        }
        if (waiting.front().seq == 0) {
            waiting.front().seq = ++lastSeq;
        }
        next = waiting.front();
    }
    send(c, wire::frameText(wire::ClientFrame{next}), [this, c] {
        {
            std::lock_guard lock(mutex);
            unconfirmed.push_back(std::move(waiting.front()));
            waiting.pop_front();
        }
        flush(c);
    });
}

// A burst of waiting commands (after a reconnect) goes out at the pace the gateway takes.
void GatewayClient::Worker::paceLater(const ConnectionPtr& c) {
    if (pacing) {
        return;
    }
    pacing = true;
    paceTimer.expires_after(budget.untilNext());
    paceTimer.async_wait([this, c](const ErrorCode& error) {
        pacing = false;
        if (!error) {
            flush(c);
        }
    });
}

// Nothing goes out any more; a sign-in hears why.
void GatewayClient::Worker::answerWhileStopped() {
    std::deque<wire::Command> dropped;
    {
        std::lock_guard lock(mutex);
        dropped.swap(waiting);
    }
    for (const wire::Command& command : dropped) {
        if (kindOf(command.text).command == "googlelogin") {
            failSignIn(*stopReason);
        }
    }
}

void GatewayClient::Worker::lost(const ConnectionPtr& c) {
    if (!isCurrent(c)) {
        return;
    }
    beast::get_lowest_layer(c->ws).close();
    connection.reset();
    online = false;
    if (leaving) {
        farewellDone();
        return;
    }
    if (!startSettled && !stopReason) {
        startSettled = true;
        failSignIn(unreachable(settings));
    }
    if (c->welcomed && inMatch) {
        startRoomClock();
    }
    retryLater();
}

void GatewayClient::Worker::retryLater() {
    if (leaving || stopReason) {
        return;
    }
    retryTimer.expires_after(retryDelay());
    retryTimer.async_wait([this](const ErrorCode& error) {
        if (!error) {
            connect();
        }
    });
}

// Anywhere in the second half of the backoff, so that the games one gateway dropped do not all
// come back at once.
std::chrono::milliseconds GatewayClient::Worker::retryDelay() {
    std::chrono::milliseconds delay = settings.firstRetry;
    for (int i = 0; i < failures && delay < settings.lastRetry; ++i) {
        delay *= 2;
    }
    delay = std::min(delay, settings.lastRetry);
    failures = std::min(failures + 1, 64);
    std::uniform_int_distribution<std::chrono::milliseconds::rep> pick(delay.count() / 2,
                                                                       delay.count());
    return std::chrono::milliseconds(pick(random));
}

void GatewayClient::Worker::startRoomClock() {
    roomTimer.expires_after(settings.roomLostAfter);
    roomTimer.async_wait([this](const ErrorCode& error) {
        if (!error && inMatch && !(connection && connection->welcomed)) {
            roomBroke();
        }
    });
}

// A resume after the match names none.
void GatewayClient::Worker::endMatch() {
    inMatch = false;
    lastMatch.clear();
    lastEntry.clear();
}

void GatewayClient::Worker::roomBroke() {
    endMatch();
    deliver(wire::roomEventAnswer("disconroom"));
}

void GatewayClient::Worker::deliver(std::string answer) const {
    if (outlets.answer) {
        outlets.answer(std::move(answer));
    }
}

void GatewayClient::Worker::show(std::string text) const {
    if (outlets.show) {
        outlets.show(std::move(text));
    }
}

void GatewayClient::Worker::failSignIn(std::string_view problem) const {
    show(std::string(problem));
    deliver(channelAnswer("googlelogin", "1", problem));
}

void GatewayClient::Worker::stopForGood(std::string problem) {
    stopReason = std::move(problem);
    retryTimer.cancel();
    {
        std::lock_guard lock(mutex);
        waiting.clear();
    }
    failSignIn(*stopReason);
}

void GatewayClient::Worker::leave() {
    leaving = true;
    retryTimer.cancel();
    roomTimer.cancel();
    paceTimer.cancel();
    if (connection && connection->open) {
        closeNormally(connection);
    } else {
        farewellDone();
    }
}

// Code 1000: the player left for good. A write in flight finishes first.
void GatewayClient::Worker::closeNormally(const ConnectionPtr& c) {
    c->closing = true;
    if (c->writing) {
        return;
    }
    c->ws.async_close(websocket::close_code::normal,
                      [this, c](const ErrorCode&) { farewellDone(); });
}

void GatewayClient::Worker::farewellDone() {
    {
        std::lock_guard lock(mutex);
        farewellFinished = true;
    }
    farewell.notify_all();
}

GatewayClient::GatewayClient(GatewayClientSettings settings, GameServiceOutlets outlets)
    : worker_(std::make_unique<Worker>(std::move(settings), std::move(outlets))) {}

GatewayClient::~GatewayClient() = default;

std::string GatewayClient::command(std::string_view text) {
    return worker_->command(text);
}

bool GatewayClient::connected() const {
    return worker_->online;
}

}  // namespace gridora::desktop::game_service
