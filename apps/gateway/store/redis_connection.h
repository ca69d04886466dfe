#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct redisContext;
struct redisReply;

// A blocking connection to one Redis server through hiredis, and the replies it reads. Nothing
// here throws: a failed connection or a broken one answers with an empty reply and stays broken.
namespace gridora::gateway {

// Where the server listens: "HOST:PORT", "HOST" (port 6379) or "[V6]:PORT", and the login it
// asks for (none when the password is empty; the user "default" when only a password is set).
struct RedisAddress {
    std::string host;
    int port = 6379;
    std::string user;
    std::string password;

    // The address of text; none for text that is not one.
    static std::optional<RedisAddress> parse(std::string_view text);
    std::string text() const;
};

// A duration as a command's milliseconds (PX, PEXPIRE, BLOCK).
template <class Duration>
std::string millis(Duration duration) {
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
}

// One reply, owned. Every reader answers its type's default for a reply of another type, so a
// reply the server had no reason to send never reaches past here.
class RedisReply {
public:
    RedisReply() = default;
    explicit RedisReply(redisReply* reply);

    bool ok() const { return reply_ != nullptr && !isError(); }
    bool isNil() const;
    bool isError() const;
    // Strings, status and error texts.
    std::string_view text() const;
    // Integers, and strings that hold one.
    std::optional<int64_t> integer() const;
    std::size_t size() const;  // elements of an array
    // Element index of an array; a nil reply past its end.
    RedisReply element(std::size_t index) const;

private:
    struct Free {
        void operator()(redisReply* reply) const;
    };
    // Elements share their array's ownership.
    std::shared_ptr<redisReply> owner_;
    redisReply* reply_ = nullptr;
};

// A Lua script run by its SHA1 digest, loaded into the server the first time it is missing.
class RedisScript {
public:
    explicit RedisScript(std::string source) : source_(std::move(source)) {}
    const std::string& source() const { return source_; }

    std::string digest() const;
    void setDigest(std::string digest) const;

private:
    std::string source_;
    mutable std::mutex mutex_;
    mutable std::string digest_;
};

class RedisConnection {
public:
    using Args = std::vector<std::string>;

    // Connects and logs in within timeout; replies are awaited for at most replyTimeout (zero:
    // for ever). Null when the server cannot be reached or refuses the login.
    static std::unique_ptr<RedisConnection> open(const RedisAddress& address,
                                                 std::chrono::milliseconds timeout,
                                                 std::chrono::milliseconds replyTimeout);
    ~RedisConnection();
    RedisConnection(const RedisConnection&) = delete;
    RedisConnection& operator=(const RedisConnection&) = delete;

    // One command; an empty reply once the connection is broken.
    RedisReply command(const Args& args);
    // Several commands in one round trip, their replies in order.
    std::vector<RedisReply> pipeline(const std::vector<Args>& commands);
    // keys and args after the script's digest; loads the script when the server lacks it.
    RedisReply run(const RedisScript& script, const Args& keys, const Args& args);
    struct ScriptCall {
        Args keys;
        Args args;
    };
    // Several runs of a script in one round trip, their replies in order.
    std::vector<RedisReply> runAll(const RedisScript& script, const std::vector<ScriptCall>& calls);

    bool broken() const;

    // The next reply the server sends by itself, for a connection that subscribed; waits for
    // it. Empty once the connection is broken, or was interrupted.
    RedisReply nextPush();
    // Ends a wait of nextPush from another thread, and every later command.
    void interrupt();

private:
    explicit RedisConnection(redisContext* context);

    redisContext* context_;
};

}  // namespace gridora::gateway
