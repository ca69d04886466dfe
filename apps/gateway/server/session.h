#pragma once

#include <json/value.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "apps/gateway/store/matches.h"
#include "apps/gateway/store/pushes.h"
#include "apps/gateway/store/redis_connection.h"

// One player's session on a gateway: the host side of the game-service channel that the game
// used to run on its own device. It takes the game's commands, answers them as the phone's
// service does, and turns what the server pushes for it (relayed messages, match notices,
// invitations) into the channel's answers. Every call runs on the thread of the session's shard.
//
// A session outlives its connection: when the connection drops it waits for the game to come
// back (on this gateway or another), and what it is (signed in, waiting, its match) is kept in
// the server after every change, so that another gateway carries it on.
namespace gridora::gateway {

// How a session reaches its game: the connection it is attached to.
class Link {
public:
    virtual ~Link() = default;
    // One frame of the wire protocol.
    virtual void send(std::string frame) = 0;
};

// What a session needs of the gateway around it.
class SessionPlace {
public:
    virtual RedisConnection& redis() = 0;
    virtual const std::string& gatewayId() const = 0;
    // How long a player's presence holds without being renewed.
    virtual std::chrono::milliseconds presenceLife() const = 0;
    // The session's state changed: it is kept in the server soon, with others that changed.
    virtual void stateChanged(const std::string& session) = 0;

protected:
    ~SessionPlace() = default;
};

class Session {
public:
    // A new session of player, not signed in yet.
    Session(SessionPlace& place, std::string player, std::string session);
    // The session of player whose state text (stateText()) the server kept; none when it is
    // not one.
    static std::unique_ptr<Session> restore(SessionPlace& place, std::string_view player,
                                            std::string_view state);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const std::string& player() const { return me_.id; }
    const std::string& id() const { return me_.session; }
    bool signedIn() const { return signedIn_; }
    bool attached() const { return link_ != nullptr; }
    bool attachedTo(const Link* link) const { return link_.get() == link; }
    // The opponent of the match being played, for the check that it is still there.
    std::optional<MatchPlayer> opponent() const;

    // The name shown to others and the name "googleinvite" invites, as the game last said.
    void introduce(std::string_view name, std::string_view inviteName);
    // The game is on link now: catchUp() then delivers what it missed since the entry seen of
    // the match seen (the whole match when it saw none of it), and the notices waiting.
    void attach(std::shared_ptr<Link> link, std::string_view seenMatch, std::string_view seenEntry);
    void detach() { link_.reset(); }
    // The number of the last command run.
    uint64_t taken() const { return taken_; }
    // Tells the game which commands have run.
    void confirmTaken();

    // One command of the channel, numbered seq (0: not numbered); one run already is not run
    // again.
    void command(const Json::Value& command, uint64_t seq);
    // A push for this session from the server.
    void pushed(const Push& push);
    // What the server holds for the session that the push channel may have lost.
    void catchUp();
    // Waiting in a queue needs renewing now and then.
    void keepWaiting();
    // The profile signed in elsewhere.
    void takenOver();
    // The opponent's presence lapsed: its gateway went and nobody carried its session on.
    void opponentGone();
    // The player left for good: the match, the queue and the session, and what the server kept.
    void end();

    std::string stateText() const;
    // The state text, when it changed since it was last kept.
    std::optional<std::string> stateToKeep() const;
    void kept(std::string text) { stored_ = std::move(text); }

private:
    struct Current {
        MatchRecord record;
        std::size_t side = 0;
        const MatchPlayer& opponent() const { return record.players[1 - side]; }
    };

    RedisConnection& redis() { return place_.redis(); }
    void run(const Json::Value& command);
    void answer(std::string text);
    void show(std::string text);
    void persist();

    void signIn();
    void signOut();
    void startMatch(Rule rule);
    void leaveMatch();
    void sendMessage(const Json::Value& command);
    void unlockAchievement(const Json::Value& command);
    void postScore(int board, const Json::Value& command);
    void showLeaderboards();
    void showAchievements();
    void invite();
    void viewInvitations();
    void acceptInvitation();
    void storeCloudCopy(const Json::Value& command);

    bool requireSignIn();
    void endSignIn();
    void requestMatch(Rule rule, bool stillWaiting);
    void stopWaiting();
    void cancelInvitation();
    void leaveCurrentMatch(bool tell);
    void leaveEverything(bool tell);
    bool welcomes(const MatchRecord& record) const;
    void refuse(const MatchRecord& record, std::size_t side);
    // notice: the text that brought the match, when a push did.
    void join(const MatchRecord& record, std::size_t side, std::string_view notice);
    void takeNotices();
    void noticeArrived(const Notice& notice);
    void invited(const MatchRecord& record);
    void matched(const MatchRecord& record, std::string_view notice);
    void relayed(const MatchEntry& entry);
    void pullEntries();
    void opponentLeft();

    SessionPlace& place_;
    std::shared_ptr<Link> link_;
    MatchPlayer me_;
    std::string inviteName_;
    bool signedIn_ = false;
    // The game signs in as it starts; later sign-ins come from the title.
    bool firstSignIn_ = true;
    std::optional<Rule> wanted_;  // the player asked for a match of this rule
    bool inQueue_ = false;
    int idleRenewals_ = 0;  // renewals since the wish was last asked, out of the queue
    std::optional<std::string> openInvitation_;      // sent, not yet answered
    std::optional<std::string> acceptedInvitation_;  // accepted, its notice not yet here
    std::optional<Current> match_;
    std::string lastEntry_ = "0-0";  // of the match's stream, the last one delivered
    uint64_t taken_ = 0;
    uint64_t seq_ = 0;  // of the command being run
    std::optional<MatchPlayer> lastOpponent_;
    std::string stored_;  // the state text last kept in the server
};

}  // namespace gridora::gateway
