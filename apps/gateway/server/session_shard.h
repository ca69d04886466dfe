#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "apps/gateway/server/gateway.h"
#include "apps/gateway/server/session.h"
#include "apps/gateway/server/session_token.h"
#include "apps/gateway/server/work_loop.h"
#include "apps/gateway/wire/wire.h"

// A share of a gateway's sessions (a player's sessions are all in one share), run on a thread of
// its own with a server connection of its own, so that a slow reply holds up only its share.
namespace gridora::gateway {

// A connection as its sessions' share sees it.
class GameLink : public Link {
public:
    // The game is signed on as player's session; later frames of the connection are its.
    virtual void welcome(const std::string& player, const std::string& session,
                         const wire::Welcome& welcome) = 0;
    // Tells the game why and closes the connection.
    virtual void refuse(wire::Refusal reason) = 0;
};

class SessionShard final : public SessionPlace {
public:
    SessionShard(const GatewaySettings& settings, const std::string& gatewayId,
                 const TokenSigner& signer, std::unique_ptr<RedisConnection> redis);
    ~SessionShard();
    SessionShard(const SessionShard&) = delete;
    SessionShard& operator=(const SessionShard&) = delete;

    // Each runs on the share's thread, after the work posted before it; done, when given, runs
    // there after it.
    void hello(std::shared_ptr<GameLink> link, wire::Hello hello);
    void resume(std::shared_ptr<GameLink> link, TokenClaims claims, wire::Resume resume);
    void command(const GameLink* link, std::string session, Json::Value command, uint64_t seq,
                 std::function<void()> done);
    // The connection ended: with a normal close the player left for good, otherwise its game
    // may come back.
    void closed(const GameLink* link, std::string session, bool forGood);
    void pushed(Push push);
    // Pushes may have been lost: every session reads what the server holds for it.
    void catchUpAll();
    void stop() { loop_.stop(); }

    RedisConnection& redis() override;
    const std::string& gatewayId() const override { return gatewayId_; }
    std::chrono::milliseconds presenceLife() const override { return settings_.presenceLife; }
    void stateChanged(const std::string& session) override;

private:
    std::string tokenFor(const std::string& player, const std::string& session) const;
    Session* find(const std::string& session);
    void add(std::unique_ptr<Session> session);
    void erase(const std::string& session);
    // A tenth of the sessions at a time.
    static constexpr std::size_t kRenewSlices = 10;
    std::chrono::milliseconds sliceInterval() const;
    void renewSlice();
    void keepChangedStates();
    void checkOpponents(const std::vector<Session*>& slice);

    const GatewaySettings& settings_;
    const std::string gatewayId_;
    const TokenSigner& signer_;
    std::unique_ptr<RedisConnection> redis_;
    std::unordered_map<std::string, std::unique_ptr<Session>> sessions_;  // by session id
    std::unordered_multimap<std::string, std::string> sessionsOf_;        // player to ids
    std::unordered_map<std::string, uint64_t> graceTimers_;               // by session id
    std::size_t nextSlice_ = 0;
    // Sessions whose state is to be kept, all in one round trip after the work queued now.
    std::unordered_set<std::string> changed_;
    bool keepPosted_ = false;
    std::atomic<bool> stopping_{false};
    WorkLoop loop_;  // last: stops first, while the rest is still there
};

}  // namespace gridora::gateway
