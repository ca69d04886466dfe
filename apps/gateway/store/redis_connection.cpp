/*
 * Wraps a blocking hiredis connection: parsing the server's address, connecting and logging in,
 * sending commands singly or in a batch, and running cached Lua scripts. Failures come back as
 * empty replies, in the place where the real reply would have stood, so callers can index results
 * without checking sizes. Scripts go through runAll, which builds on pipeline and loads a script
 * only when the server does not know its digest. A reply owns its hiredis tree, and the elements
 * taken from it share that ownership.
 */
#include "apps/gateway/store/redis_connection.h"

#include <hiredis/hiredis.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <charconv>

namespace gridora::gateway {

namespace {

timeval toTimeval(std::chrono::milliseconds duration) {
    // 1500 ms becomes 1 s and 500000 µs; tv_usec has to stay below one million.
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(duration.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((duration.count() % 1000) * 1000);
    return tv;
}

bool parsePort(std::string_view text, int& port) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, port);
    // from_chars accepts a minus sign and stops at the first character that is no digit, so the
    // range and the end are both checked: "-1" and "6379x" are refused. port may already be
    // overwritten by then, so a caller must drop it on false.
    return !text.empty() && ec == std::errc() && ptr == end && port > 0 && port < 65536;
}

}  // namespace

std::optional<RedisAddress> RedisAddress::parse(std::string_view text) {
    RedisAddress address;
    std::string_view host = text;
    std::string_view port;
    if (text.starts_with('[')) {
        const auto close = text.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        // For "[::1]:6380" the bracket closes at 4, so the host is "::1" and the rest ":6380".
        host = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (!rest.starts_with(':')) {
                return std::nullopt;
            }
            port = rest.substr(1);
        }
    } else if (const auto colon = text.rfind(':'); colon != std::string_view::npos) {
        // The split is at the last colon, so "::1" leaves a host of ":", which still holds a colon
        // and is refused below.
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (host.find(':') != std::string_view::npos) {
            return std::nullopt;  // a bare IPv6 address needs its brackets
        }
        // Without this check "HOST:" would pass for a host without a port and get the default one.
        if (port.empty()) {
            return std::nullopt;
        }
    }
    // An empty port leaves address.port at its default.
    if (host.empty() || (!port.empty() && !parsePort(port, address.port))) {
        return std::nullopt;
    }
    address.host = std::string(host);
    return address;
}

// Gives host and port in a form parse reads back; the user and password are left out.
std::string RedisAddress::text() const {
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

void RedisReply::Free::operator()(redisReply* reply) const {
    freeReplyObject(reply);
}

RedisReply::RedisReply(redisReply* reply) : owner_(reply, Free{}), reply_(reply) {}

bool RedisReply::isNil() const {
    return reply_ == nullptr || reply_->type == REDIS_REPLY_NIL;
}

// An empty reply is neither an error nor ok: ok() false with isError() false means that no answer
// came, not that the server refused.
bool RedisReply::isError() const {
    return reply_ != nullptr && reply_->type == REDIS_REPLY_ERROR;
}

// The view points into the reply's memory, so it must be copied before the last RedisReply that
// shares the owner goes away.
std::string_view RedisReply::text() const {
    if (reply_ == nullptr ||
        (reply_->type != REDIS_REPLY_STRING && reply_->type != REDIS_REPLY_STATUS &&
         reply_->type != REDIS_REPLY_ERROR)) {
        return {};
    }
    return {reply_->str, reply_->len};
}

std::optional<int64_t> RedisReply::integer() const {
    if (reply_ == nullptr) {
        return std::nullopt;
    }
    if (reply_->type == REDIS_REPLY_INTEGER) {
        return reply_->integer;
    }
    if (reply_->type != REDIS_REPLY_STRING) {
        return std::nullopt;
    }
    int64_t value = 0;
    const char* end = reply_->str + reply_->len;
    const auto [ptr, ec] = std::from_chars(reply_->str, end, value);
    // The whole string has to be the number: "12a", an empty string or a value beyond 64 bits
    // gives none.
    if (reply_->len == 0 || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::size_t RedisReply::size() const {
    return reply_ != nullptr && reply_->type == REDIS_REPLY_ARRAY ? reply_->elements : 0;
}

RedisReply RedisReply::element(std::size_t index) const {
    RedisReply child;
    if (index < size()) {
        // The child points into the array's tree and shares its owner, so it stays valid after the
        // array's own RedisReply is gone.
        child.owner_ = owner_;
        child.reply_ = reply_->element[index];
    }
    return child;
}

std::string RedisScript::digest() const {
    // Scripts are constants shared by whichever connections run them, perhaps on several threads,
    // so the digest is read under the lock and returned as a copy.
    std::lock_guard lock(mutex_);
    return digest_;
}

void RedisScript::setDigest(std::string digest) const {
    // Two threads that load the same script store the same digest, since it depends on the source
    // alone; which one comes last makes no difference.
    std::lock_guard lock(mutex_);
    digest_ = std::move(digest);
}

std::unique_ptr<RedisConnection> RedisConnection::open(const RedisAddress& address,
                                                       std::chrono::milliseconds timeout,
                                                       std::chrono::milliseconds replyTimeout) {
    redisContext* context =
        redisConnectWithTimeout(address.host.c_str(), address.port, toTimeval(timeout));
    if (context == nullptr) {
        return nullptr;
    }
    // A context with an error is still allocated and must be freed. The reply timeout is set
    // before the login, so it also bounds the wait for AUTH.
    if (context->err != 0 || redisSetTimeout(context, toTimeval(replyTimeout)) != REDIS_OK) {
        redisFree(context);
        return nullptr;
    }
    // From here the connection owns the context, so a refused login frees it on return.
    auto connection = std::unique_ptr<RedisConnection>(new RedisConnection(context));
    if (!address.password.empty()) {
        const std::string user = address.user.empty() ? "default" : address.user;
        if (!connection->command({"AUTH", user, address.password}).ok()) {
            return nullptr;
        }
    }
    return connection;
}

RedisConnection::RedisConnection(redisContext* context) : context_(context) {}

RedisConnection::~RedisConnection() {
    redisFree(context_);
}

bool RedisConnection::broken() const {
    // hiredis keeps its error once set, and a timed-out read sets it too. That is needed: a late
    // reply would otherwise be taken for the answer to the next command.
    return context_->err != 0;
}

RedisReply RedisConnection::nextPush() {
    void* raw = nullptr;
    // On a connection opened with a reply timeout, a channel quiet for that long breaks the
    // connection, so a subscriber needs a timeout of zero.
    if (broken() || redisGetReply(context_, &raw) != REDIS_OK) {
        return {};
    }
    return RedisReply(static_cast<redisReply*>(raw));
}

void RedisConnection::interrupt() {
    // shutdown wakes a blocked read but leaves the descriptor open. Closing it here would let its
    // number be reused while the other thread still reads from it; the destructor closes it.
    shutdown(context_->fd, SHUT_RDWR);
}

namespace {

// hiredis wants the arguments as two parallel arrays.
struct ArgArrays {
    // Holds pointers into args, not copies, so args must outlive it. The lengths let an argument
    // contain spaces or zero bytes unharmed.
    explicit ArgArrays(const RedisConnection::Args& args) {
        pointers.reserve(args.size());
        lengths.reserve(args.size());
        for (const std::string& arg : args) {
            pointers.push_back(arg.data());
            lengths.push_back(arg.size());
        }
    }
    int count() const { return static_cast<int>(pointers.size()); }
    std::vector<const char*> pointers;
    std::vector<std::size_t> lengths;
};

}  // namespace

RedisReply RedisConnection::command(const Args& args) {
    if (broken() || args.empty()) {
        return {};
    }
    ArgArrays arrays(args);
    return RedisReply(static_cast<redisReply*>(
        redisCommandArgv(context_, arrays.count(), arrays.pointers.data(), arrays.lengths.data())));
}

std::vector<RedisReply> RedisConnection::pipeline(const std::vector<Args>& commands) {
    std::vector<RedisReply> replies(commands.size());
    if (broken()) {
        return replies;
    }
    // Appending only fills hiredis's output buffer; the first redisGetReply below sends it all,
    // which makes this one round trip.
    for (const Args& args : commands) {
        ArgArrays arrays(args);
        if (redisAppendCommandArgv(context_, arrays.count(), arrays.pointers.data(),
                                   arrays.lengths.data()) != REDIS_OK) {
            return replies;
        }
    }
    for (RedisReply& reply : replies) {
        void* raw = nullptr;
        if (redisGetReply(context_, &raw) != REDIS_OK) {
            // The replies read so far are kept and the rest stay empty. An empty one does not
            // prove that its command was not carried out.
            break;
        }
        reply = RedisReply(static_cast<redisReply*>(raw));
    }
    return replies;
}

RedisReply RedisConnection::run(const RedisScript& script, const Args& keys, const Args& args) {
    return runAll(script, {ScriptCall{keys, args}}).front();
}

std::vector<RedisReply> RedisConnection::runAll(const RedisScript& script,
                                                const std::vector<ScriptCall>& calls) {
    // Builds EVALSHA, digest, number of keys, keys, args for the calls listed in which. The
    // replies follow the order of which, not that of calls.
    auto callsWith = [&](const std::string& digest, const std::vector<std::size_t>& which) {
        std::vector<Args> commands;
        commands.reserve(which.size());
        for (const std::size_t i : which) {
            Args call{"EVALSHA", digest, std::to_string(calls[i].keys.size())};
            call.insert(call.end(), calls[i].keys.begin(), calls[i].keys.end());
            call.insert(call.end(), calls[i].args.begin(), calls[i].args.end());
            commands.push_back(std::move(call));
        }
        return pipeline(commands);
    };
    std::vector<std::size_t> missing(calls.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        missing[i] = i;
    }
    std::vector<RedisReply> replies(calls.size());
    if (const std::string digest = script.digest(); !digest.empty()) {
        replies = callsWith(digest, missing);
        // Only NOSCRIPT shows that a call did not run, so only those are repeated. An empty reply
        // or another error stays as it is, because running a script twice could change the result.
        std::erase_if(missing, [&](std::size_t i) {
            return !replies[i].isError() || !replies[i].text().starts_with("NOSCRIPT");
        });
        if (missing.empty()) {
            return replies;
        }
    }
    // A new server, or one whose scripts were flushed: load it (again) and run what it refused.
    const RedisReply loaded = command({"SCRIPT", "LOAD", script.source()});
    if (!loaded.ok()) {
        // The calls that never ran take on the failed load's reply, so their callers see ok()
        // false.
        for (const std::size_t i : missing) {
            replies[i] = loaded;
        }
        return replies;
    }
    script.setDigest(std::string(loaded.text()));
    std::vector<RedisReply> again = callsWith(std::string(loaded.text()), missing);
    for (std::size_t k = 0; k < missing.size(); ++k) {
        // again is numbered by missing: with missing {1, 2}, again[0] belongs in replies[1].
        replies[missing[k]] = std::move(again[k]);
    }
    return replies;
}

}  // namespace gridora::gateway
