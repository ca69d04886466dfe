/*
 * Holds the live game sessions of one shard and runs their work on one event loop. The calls that
 * carry connection events and pushes post tasks to that loop, so a session is looked up by id when
 * its task runs and the maps need no lock there. Sessions report changes back through
 * stateChanged(), which gathers them into a batched write of their state texts. A repeating timer
 * works through the sessions slice by slice, renewing presences and checking opponents. A dropped
 * session stays in the maps until it is resumed or its grace timer ends it.
 */
#include "apps/gateway/server/session_shard.h"

#include <random>
#include <thread>

#include "apps/gateway/store/player_names.h"
#include "apps/gateway/store/player_store.h"
#include "apps/gateway/store/presence.h"

namespace gridora::gateway {

SessionShard::SessionShard(const GatewaySettings& settings, const std::string& gatewayId,
                           const TokenSigner& signer, std::unique_ptr<RedisConnection> redis)
    : settings_(settings), gatewayId_(gatewayId), signer_(signer), redis_(std::move(redis)) {
    // Shards renew a slice of their sessions at a time, each shard at a time of its own, so
    // that no renewal holds the server up for the others.
    std::uniform_int_distribution<int64_t> phase(0, sliceInterval().count());
    std::random_device device;
    // Both ends of the range can come up: with a slice interval of 500 ms the first slice starts
    // after 0 to 500 ms.
    loop_.after(std::chrono::milliseconds(phase(device)), [this] { renewSlice(); });
}

std::chrono::milliseconds SessionShard::sliceInterval() const {
    // The division drops fractions, so a renewEvery of fewer milliseconds than there are slices
    // gives 0. The floor of 1 ms keeps the timer from being set again with no delay.
    return std::max(std::chrono::milliseconds(1),
                    settings_.renewEvery / static_cast<int64_t>(kRenewSlices));
}

SessionShard::~SessionShard() {
    // The flag is set before the loop is stopped because a task may be waiting in redis() for the
    // server to return, and this is what ends that wait.
    stopping_ = true;
    loop_.stop();
}

// Blocks the shard's loop while the server is away. During shutdown it gives up and returns the
// broken connection, so callers must cope with failed replies. A reconnect destroys the old
// connection: don't keep the returned reference across another call.
RedisConnection& SessionShard::redis() {
    // A server that went away is waited for: the sessions' work resumes where it stopped.
    std::chrono::milliseconds retry = RedisRetry::kFirst;
    while (redis_->broken() && !stopping_) {
        if (auto fresh = RedisConnection::open(settings_.redis, settings_.redisConnectTimeout,
                                               settings_.redisReplyTimeout)) {
            redis_ = std::move(fresh);
            break;
        }
        std::this_thread::sleep_for(retry);
        retry = RedisRetry::after(retry);
    }
    return *redis_;
}

std::string SessionShard::tokenFor(const std::string& player, const std::string& session) const {
    // A token lives from the moment it is signed, and each welcome signs a new one. The expiry is
    // cut to whole seconds: at 1000.9 s with a life of 60 s it becomes 1060.
    const auto expiry = std::chrono::system_clock::now() + settings_.tokenLife;
    return signer_.sign(
        {player, session,
         std::chrono::duration_cast<std::chrono::seconds>(expiry.time_since_epoch()).count()});
}

Session* SessionShard::find(const std::string& session) {
    const auto it = sessions_.find(session);
    return it != sessions_.end() ? it->second.get() : nullptr;
}

void SessionShard::add(std::unique_ptr<Session> session) {
    // The index by player is filled first, while the pointer still holds the session; one player
    // may have several entries here.
    sessionsOf_.emplace(session->player(), session->id());
    sessions_[session->id()] = std::move(session);
}

// The argument must not be a reference to the session's own id: it is read again for the grace
// timer after the session is destroyed.
void SessionShard::erase(const std::string& session) {
    const auto it = sessions_.find(session);
    if (it == sessions_.end()) {
        return;
    }
    // Only the pair with this id goes, so the player's other sessions stay reachable. This has to
    // come before sessions_.erase(), which destroys the player name used for the lookup.
    const auto [first, last] = sessionsOf_.equal_range(it->second->player());
    for (auto i = first; i != last; ++i) {
        if (i->second == session) {
            sessionsOf_.erase(i);
            break;
        }
    }
    sessions_.erase(it);
    if (const auto timer = graceTimers_.find(session); timer != graceTimers_.end()) {
        loop_.cancel(timer->second);
        graceTimers_.erase(timer);
    }
}

void SessionShard::hello(std::shared_ptr<GameLink> link, wire::Hello hello) {
    loop_.post([this, link = std::move(link), hello = std::move(hello)] {
        const PlayerStore::DeviceCheck check =
            PlayerStore::checkDevice(redis(), hello.device, keyDigest(hello.key));
        if (check == PlayerStore::DeviceCheck::Refused) {
            link->refuse(wire::Refusal::BadDevice);
            return;
        }
        // The server did not answer: the device is no worse for it, and tries again later.
        if (check == PlayerStore::DeviceCheck::Failed) {
            link->refuse(wire::Refusal::TooBusy);
            return;
        }
        auto session = std::make_unique<Session>(*this, hello.device, randomToken());
        session->introduce(hello.name, hello.invite);
        session->attach(link, {}, {});
        link->welcome(hello.device, session->id(),
                      {tokenFor(hello.device, session->id()), false, 0});
        // Handed over last, since the move empties the pointer that the lines above still use.
        add(std::move(session));
    });
}

void SessionShard::resume(std::shared_ptr<GameLink> link, TokenClaims claims, wire::Resume resume) {
    loop_.post(
        [this, link = std::move(link), claims = std::move(claims), resume = std::move(resume)] {
            // A session still in memory is preferred to the kept state, which may lag behind it by
            // a batch not yet written.
            Session* session = find(claims.session);
            if (session == nullptr) {
                const std::optional<std::string> state =
                    PlayerStore::sessionState(redis(), claims.player, claims.session);
                std::unique_ptr<Session> restored =
                    state ? Session::restore(*this, claims.player, *state) : nullptr;
                if (!restored) {
                    link->refuse(wire::Refusal::BadToken);
                    return;
                }
                // The plain pointer is taken before ownership moves into the map; the session
                // itself stays where it is.
                session = restored.get();
                add(std::move(restored));
            }
            if (session->player() != claims.player) {
                link->refuse(wire::Refusal::BadToken);
                return;
            }
            // A timer left running could cut a later grace short. With a grace of 30 s, a drop at
            // 0, a return at 10 and another drop at 25, the old timer would end the session at 30,
            // after only 5 s away.
            if (const auto timer = graceTimers_.find(claims.session); timer != graceTimers_.end()) {
                loop_.cancel(timer->second);
                graceTimers_.erase(timer);
            }
            session->introduce(resume.name, resume.invite);
            const std::optional<Whereabouts> held = Presences::of(redis(), claims.player);
            // Only the session id is compared, so a presence under another gateway but the same
            // session is no takeover. Neither is a lapsed presence.
            const bool takenOver = session->signedIn() && held && held->session != claims.session;
            session->attach(link, resume.match, resume.seen);
            // The welcome goes out before catchUp() or takenOver(), so the game knows how many
            // commands were taken before anything else follows.
            link->welcome(claims.player, claims.session,
                          {tokenFor(claims.player, claims.session), true, session->taken()});
            if (takenOver) {
                session->takenOver();
            } else {
                session->catchUp();
            }
        });
}

void SessionShard::command(const GameLink* link, std::string session, Json::Value command,
                           uint64_t seq, std::function<void()> done) {
    loop_.post([this, link, session = std::move(session), command = std::move(command), seq,
                done = std::move(done)] {
        // The link is only compared, never dereferenced, so it may be gone by now. A command from
        // a connection the session has left is dropped, yet done still runs.
        if (Session* found = find(session); found != nullptr && found->attachedTo(link)) {
            found->command(command, seq);
            // A repeated command is confirmed as well, though it is not run again.
            if (seq != 0) {
                found->confirmTaken();
            }
        }
        done();
    });
}

void SessionShard::closed(const GameLink* link, std::string session, bool forGood) {
    loop_.post([this, link, session = std::move(session), forGood] {
        Session* found = find(session);
        if (found == nullptr || !found->attachedTo(link)) {
            return;  // another connection carries it on
        }
        if (forGood) {
            found->end();
            erase(session);
            return;
        }
        found->detach();
        graceTimers_[session] = loop_.after(settings_.resumeGrace, [this, session] {
            // The entry of the timer now firing is removed first, so that erase() finds none to
            // cancel.
            graceTimers_.erase(session);
            if (Session* away = find(session); away != nullptr && !away->attached()) {
                away->end();
                erase(session);
            }
        });
    });
}

void SessionShard::pushed(Push push) {
    loop_.post([this, push = std::move(push)] {
        // An invitation goes to every session the player has here; other pushes name one session,
        // which must also belong to that player.
        if (push.kind != Push::Kind::Invitation) {
            if (Session* session = find(push.session);
                session && session->player() == push.player) {
                session->pushed(push);
            }
            return;
        }
        std::vector<Session*> targets;
        const auto [first, last] = sessionsOf_.equal_range(push.player);
        for (auto it = first; it != last; ++it) {
            targets.push_back(find(it->second));
        }
        for (Session* session : targets) {
            if (session != nullptr) {
                session->pushed(push);
            }
        }
    });
}

void SessionShard::stateChanged(const std::string& session) {
    changed_.insert(session);
    // One task serves all changes made before it runs: three changes in two sessions give one task
    // and at most two texts to write.
    if (!keepPosted_) {
        keepPosted_ = true;
        loop_.post([this] { keepChangedStates(); });
    }
}

void SessionShard::keepChangedStates() {
    // Cleared first, so that a change from here on posts a task of its own.
    keepPosted_ = false;
    std::vector<SessionState> states;
    std::vector<Session*> keeping;
    for (const std::string& id : changed_) {
        if (Session* session = find(id)) {
            if (std::optional<std::string> text = session->stateToKeep()) {
                states.push_back({session->player(), id, std::move(*text)});
                keeping.push_back(session);
            }
        }
    }
    changed_.clear();
    const std::vector<bool> stored = PlayerStore::storeSessionStates(redis(), states);
    for (std::size_t i = 0; i < keeping.size() && i < stored.size(); ++i) {
        // A text that was not stored is not marked as kept, so stateToKeep() still offers it when
        // the session next reports a change.
        if (stored[i]) {
            keeping[i]->kept(std::move(states[i].text));
        }
    }
}

void SessionShard::catchUpAll() {
    loop_.post([this] {
        for (auto& [id, session] : sessions_) {
            session->catchUp();
        }
    });
}

// One round trip renews the presences of a slice of the share, a second looks at the
// opponents' of that slice; each session's turn comes once every renewEvery.
void SessionShard::renewSlice() {
    std::vector<Session*> slice;
    for (auto& [id, session] : sessions_) {
        // The hash ties a session to one slice for its whole stay. With 10 slices, a hash of 23
        // would put it in slice 3.
        if (std::hash<std::string>{}(id) % kRenewSlices == nextSlice_) {
            slice.push_back(session.get());
        }
    }
    nextSlice_ = (nextSlice_ + 1) % kRenewSlices;
    std::vector<Presence> held;
    std::vector<Session*> holders;
    for (Session* session : slice) {
        if (session->signedIn()) {
            held.push_back({session->player(), {gatewayId_, session->id()}});
            holders.push_back(session);
        }
    }
    const std::vector<bool> renewed = Presences::renewAll(redis(), held, settings_.presenceLife);
    for (std::size_t i = 0; i < holders.size() && i < renewed.size(); ++i) {
        // A refused renewal means the presence is no longer this session's. If the answer is
        // shorter than the question, the sessions beyond it are left alone.
        if (!renewed[i]) {
            holders[i]->takenOver();
        }
    }
    checkOpponents(slice);
    for (Session* session : slice) {
        session->keepWaiting();
    }
    // Set again only after the work is done, so slices never overlap, however long the server
    // takes.
    loop_.after(sliceInterval(), [this] { renewSlice(); });
}

void SessionShard::checkOpponents(const std::vector<Session*>& slice) {
    std::vector<std::string> opponents;
    std::vector<std::pair<Session*, std::string>> players;
    for (Session* session : slice) {
        if (const std::optional<MatchPlayer> opponent = session->opponent()) {
            opponents.push_back(opponent->id);
            players.emplace_back(session, opponent->session);
        }
    }
    if (opponents.empty()) {
        return;
    }
    const std::vector<std::optional<Whereabouts>> held = Presences::ofAll(redis(), opponents);
    // Looks at redis_ directly, because redis() would reconnect and hide that the lookup had
    // failed.
    if (redis_->broken()) {
        return;  // no answer is no proof that they are gone
    }
    for (std::size_t i = 0; i < players.size() && i < held.size(); ++i) {
        // An opponent present under another session has left this match too: if the match names s1
        // and the presence says s2, the opponent counts as gone.
        if (!held[i] || held[i]->session != players[i].second) {
            players[i].first->opponentGone();
        }
    }
}

}  // namespace gridora::gateway
