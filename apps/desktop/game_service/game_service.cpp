#include "apps/desktop/game_service/game_service.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>

#include "apps/desktop/game_service/matches.h"
#include "apps/desktop/game_service/matchmaking.h"
#include "apps/desktop/game_service/player_store.h"
#include "apps/desktop/game_service/profile.h"
#include "apps/desktop/game_service/service_keys.h"
#include "apps/desktop/game_service/service_texts.h"
#include "gridora/util/json_text.h"
#include "gridora/util/ztutils.h"

namespace gridora::desktop::game_service {

namespace {

using Clock = std::chrono::steady_clock;
using Task = std::function<void()>;

// Commands waiting beyond this many mean the server has stopped answering; more are refused
// rather than kept.
constexpr std::size_t kMaxWaitingCommands = 10000;
// Heartbeats without a place in the queue and without a match before the wish is asked again
// (the wait lapsed while the game was suspended, or a pairing's notice expired unread).
constexpr int kIdleBeatsBeforeAskingAgain = 2;
constexpr std::chrono::milliseconds kMinimumLife{5000};
constexpr std::chrono::milliseconds kLifeWithoutTimer{60000};

std::string answerText(std::string_view command, std::string_view code, std::string_view message) {
    Json::Value answer(Json::objectValue);
    answer["command"] = std::string(command);
    answer["ret_code"] = std::string(code);
    answer["ret_msg"] = std::string(message);
    return json::styled(answer);
}

std::string roomEvent(const Json::Value& event) {
    return answerText("onsetdata", "0", json::styled(event));
}

std::string namedRoomEvent(std::string_view name) {
    Json::Value event(Json::objectValue);
    event["setdatacom"] = std::string(name);
    return roomEvent(event);
}

std::string errorAnswer(std::string_view message) {
    return answerText("onerror", "1", message);
}

// A peer message is a JSON object of bounded size; anything else is not relayed.
bool isPeerMessage(std::string_view text) {
    Json::Value message;
    return text.size() <= kMaxMessageBytes && json::parse(text, message) && message.isObject();
}

// The commands and heartbeats of one service, run one after the other on its thread.
class TaskQueue {
public:
    // False when the queue is stopping, or full and limited.
    bool post(Task task, bool limited) {
        std::lock_guard lock(mutex_);
        if (stopping_ || (limited && tasks_.size() >= kMaxWaitingCommands)) {
            return false;
        }
        tasks_.push_back(std::move(task));
        changed_.notify_one();
        return true;
    }

    // Returns once the task ran, or when it never will: the task holds the only promise, so
    // dropping it unblocks the wait.
    void postAndWait(Task task) {
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> finished = done->get_future();
        if (post(
                [task = std::move(task), done = std::move(done)] {
                    task();
                    done->set_value();
                },
                false)) {
            finished.wait();
        }
    }

    // Runs last, and then no other task; the waiting ones are dropped.
    void stop(Task last) {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        last_ = std::move(last);
        changed_.notify_one();
    }

    // Runs the tasks until stop(), and tick whenever interval has passed (never for zero).
    void run(std::chrono::milliseconds interval, const Task& tick) {
        Clock::time_point nextTick = Clock::now() + interval;
        while (true) {
            std::unique_lock lock(mutex_);
            auto ready = [this] { return stopping_ || !tasks_.empty(); };
            if (interval.count() > 0) {
                changed_.wait_until(lock, nextTick, ready);
            } else {
                changed_.wait(lock, ready);
            }
            if (stopping_) {
                Task last = std::move(last_);
                std::deque<Task> dropped = std::move(tasks_);
                lock.unlock();
                last();
                return;
            }
            if (!tasks_.empty()) {
                Task task = std::move(tasks_.front());
                tasks_.pop_front();
                lock.unlock();
                task();
            } else {
                lock.unlock();
            }
            if (interval.count() > 0 && Clock::now() >= nextTick) {
                tick();
                nextTick = std::max(nextTick + interval, Clock::now());
            }
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Task> tasks_;
    Task last_;
    bool stopping_ = false;
};

}  // namespace

std::chrono::milliseconds GameServiceSettings::life() const {
    if (beatInterval.count() <= 0) {
        return kLifeWithoutTimer;
    }
    return std::max(beatInterval * lostAfterBeats, kMinimumLife);
}

// What the reader thread needs to know of the command thread's state.
struct ReaderView {
    uint64_t generation = 0;  // one per sign-in and sign-out
    bool signedIn = false;
    bool stopping = false;
    std::string player;
    std::string session;
    std::string matchId;
    std::size_t side = 0;  // the player's side of the match
};

struct GameService::Worker {
    Worker(GameServiceSettings settings, GameServiceOutlets outlets);
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // The command thread.
    void handle(const Json::Value& command);
    void afterTask();
    void signIn(bool requested);
    void signOut(const Json::Value&);
    void startMatch(Rule rule);
    void leaveMatch(const Json::Value&);
    void sendMessage(const Json::Value& command);
    void unlockAchievement(const Json::Value& command);
    void postScore(int board, const Json::Value& command);
    void showLeaderboards(const Json::Value&);
    void showAchievements(const Json::Value&);
    void invite(const Json::Value&);
    void viewInvitations(const Json::Value&);
    void acceptInvitation(const Json::Value&);
    void storeCloudCopy(const Json::Value& command);
    void heartbeat();
    void farewell();

    bool requireSignIn();
    void failSignIn(std::string_view problem);
    void endSession();
    void connectionLost();
    void requestMatch(Rule rule, bool stillWaiting);
    void stopWaiting();
    void cancelInvitation();
    void leaveCurrentMatch(bool tell);
    void leaveEverything(bool tell);
    void refuse(const MatchRecord& match, std::size_t side);
    bool welcomes(const MatchRecord& match) const;
    void join(const MatchRecord& match, std::size_t side);
    void noticeArrived(uint64_t generation, const Notice& notice);
    void invited(const MatchRecord& record);
    void matched(const MatchRecord& record);
    void opponentLeft(uint64_t generation, const std::string& matchId);
    void readerLost(uint64_t generation);
    void publish();
    void answer(std::string text) const { outlets.answer(std::move(text)); }
    void show(std::string text) const {
        if (outlets.show) {
            outlets.show(std::move(text));
        }
    }

    // The reader thread.
    void readLoop();
    bool readMatch(RedisConnection& redis, const ReaderView& view, std::string& after);
    bool readNotices(RedisConnection& redis, const ReaderView& view,
                     std::chrono::milliseconds block);
    bool isCurrent(const ReaderView& view) const;

    const GameServiceSettings settings;
    const GameServiceOutlets outlets;
    TaskQueue tasks;

    // Owned by the command thread.
    std::unique_ptr<RedisConnection> redis;
    bool signedIn = false;
    uint64_t generation = 0;
    MatchPlayer me;
    std::optional<Rule> wanted;  // the player asked for a match of this rule
    bool inQueue = false;
    int idleBeats = 0;
    std::optional<std::string> openInvitation;      // sent, not yet answered
    std::optional<std::string> acceptedInvitation;  // accepted, its notice not yet here
    struct Current {
        MatchRecord record;
        std::size_t side = 0;
        int64_t opponentBeats = 0;
        int missedBeats = 0;
        const MatchPlayer& opponent() const { return record.players[1 - side]; }
    };
    std::optional<Current> match;
    std::optional<MatchPlayer> lastOpponent;

    // Shared with the reader thread.
    mutable std::mutex sharedMutex;
    std::condition_variable sharedChanged;
    ReaderView view;

    std::thread commandThread;
    std::thread readerThread;
};

GameService::Worker::Worker(GameServiceSettings settingsIn, GameServiceOutlets outletsIn)
    : settings(std::move(settingsIn)), outlets(std::move(outletsIn)) {
    commandThread =
        std::thread([this] { tasks.run(settings.beatInterval, [this] { heartbeat(); }); });
    readerThread = std::thread([this] { readLoop(); });
    if (settings.signInAtStart) {
        tasks.post([this] { signIn(false); }, false);
    }
}

GameService::Worker::~Worker() {
    tasks.stop([this] { farewell(); });
    commandThread.join();
    readerThread.join();
}

void GameService::Worker::farewell() {
    {
        std::lock_guard lock(sharedMutex);
        view.stopping = true;
        sharedChanged.notify_all();
    }
    if (signedIn) {
        leaveEverything(false);
        PlayerStore::signOut(*redis, me.id, me.session);
        Matches::wake(*redis, me.session);
        Matches::forgetSession(*redis, me.session);
    }
}

void GameService::Worker::handle(const Json::Value& command) {
    using Handler = std::function<void(Worker&, const Json::Value&)>;
    auto of = [](void (Worker::*method)(const Json::Value&)) -> Handler {
        return [method](Worker& worker, const Json::Value& args) { (worker.*method)(args); };
    };
    auto score = [](int board) -> Handler {
        return [board](Worker& worker, const Json::Value& args) { worker.postScore(board, args); };
    };
    static const std::unordered_map<std::string, Handler> kHandlers = {
        {"googlelogin", [](Worker& worker, const Json::Value&) { worker.signIn(true); }},
        {"googlelogout", of(&Worker::signOut)},
        {"startmatch", [](Worker& worker, const Json::Value&) { worker.startMatch(Rule::Free); }},
        {"startmatch33",
         [](Worker& worker, const Json::Value&) { worker.startMatch(Rule::DoubleThree); }},
        // Both games have their records: the match runs on from here without the service.
        {"gamestart", [](Worker&, const Json::Value&) {}},
        {"leavematch", of(&Worker::leaveMatch)},
        {"sendmessage", of(&Worker::sendMessage)},
        {"unlockachivement", of(&Worker::unlockAchievement)},
        {"changeleaderboard1", score(1)},
        {"changeleaderboard2", score(2)},
        {"changeleaderboard3", score(3)},
        {"googleleaderboard", of(&Worker::showLeaderboards)},
        {"googleachivement", of(&Worker::showAchievements)},
        {"googleinvite", of(&Worker::invite)},
        {"googleinviteview", of(&Worker::viewInvitations)},
        {"gcminviteedok", of(&Worker::acceptInvitation)},
        {"googleinviteedok", of(&Worker::acceptInvitation)},
        {"changejavadata", of(&Worker::storeCloudCopy)},
    };
    const auto it = kHandlers.find(ztutils::toLower(json::stringMember(command, "command")));
    if (it != kHandlers.end()) {
        it->second(*this, command);
        afterTask();
    }
}

// Any step may find the connection broken; the player hears of it once.
void GameService::Worker::afterTask() {
    if (signedIn && redis->broken()) {
        connectionLost();
    }
}

void GameService::Worker::signIn(bool requested) {
    if (signedIn) {
        answer(answerText("googlelogin", "0", ""));
        return;
    }
    const std::optional<std::string> id =
        settings.profileId ? settings.profileId() : std::optional<std::string>();
    if (!id || !keys::isToken(*id)) {
        failSignIn(texts::kNoProfile);
        return;
    }
    redis = RedisConnection::open(settings.address, settings.connectTimeout, settings.replyTimeout);
    me = {*id, cleanPlayerName(settings.playerName), randomToken()};
    const std::optional<SignInState> state =
        redis ? PlayerStore::signIn(*redis, me.id, me.name, me.session, settings.life())
              : std::nullopt;
    if (!state) {
        redis.reset();
        failSignIn(texts::unreachable(settings.address.text()));
        return;
    }
    signedIn = true;
    ++generation;
    publish();
    answer(answerText("googlelogin", "0", ""));
    if (state->cloudCopy) {
        Json::Value event(Json::objectValue);
        event["setdatacom"] = "checksavedata";
        event["value"] = *state->cloudCopy;
        answer(roomEvent(event));
    }
    // The title takes an invitation found at the start from "gcminviteed"; one found when the
    // player signs in from the title must reach the title at once.
    if (!Matches::invitations(*redis, me.id).empty()) {
        answer(answerText(requested ? "googleinviteed" : "gcminviteed", "0", ""));
    }
}

void GameService::Worker::failSignIn(std::string_view problem) {
    show(std::string(problem));
    answer(answerText("googlelogin", "1", problem));
}

void GameService::Worker::signOut(const Json::Value&) {
    if (signedIn) {
        leaveEverything(true);
        PlayerStore::signOut(*redis, me.id, me.session);
        endSession();
    }
    answer(answerText("googlelogout", "0", ""));
}

void GameService::Worker::endSession() {
    signedIn = false;
    ++generation;
    wanted.reset();
    inQueue = false;
    openInvitation.reset();
    acceptedInvitation.reset();
    match.reset();
    publish();
    if (redis && !redis->broken()) {
        Matches::wake(*redis, me.session);
        Matches::forgetSession(*redis, me.session);
    }
    redis.reset();
}

void GameService::Worker::connectionLost() {
    endSession();
    answer(errorAnswer(texts::kConnectionLost));
    answer(answerText("googlelogout", "0", ""));
}

bool GameService::Worker::requireSignIn() {
    if (!signedIn) {
        answer(errorAnswer(texts::kSignInFirst));
    }
    return signedIn;
}

void GameService::Worker::startMatch(Rule rule) {
    if (!requireSignIn()) {
        return;
    }
    cancelInvitation();
    leaveCurrentMatch(true);
    // Paired meanwhile (not in the queue, the notice on its way): the notice decides, and is
    // refused when it brings the other rule.
    const bool paired = wanted && !inQueue;
    wanted = rule;
    if (!paired) {
        requestMatch(rule, inQueue);
    }
}

void GameService::Worker::requestMatch(Rule rule, bool stillWaiting) {
    idleBeats = 0;
    const MatchRequest request{me.id, me.session, me.name, rule, settings.life()};
    // A pairing's notices are on their way to both sessions.
    inQueue =
        Matchmaker::request(*redis, request, stillWaiting).outcome == Pairing::Outcome::Queued;
}

// Leaves the queue; a pairing that won the race still sends its notice, which is refused then.
void GameService::Worker::stopWaiting() {
    if (inQueue) {
        Matchmaker::withdraw(*redis, me.id, me.session);
    }
    wanted.reset();
    inQueue = false;
}

void GameService::Worker::cancelInvitation() {
    if (openInvitation) {
        Matches::cancel(*redis, *openInvitation, me.id);
    }
    openInvitation.reset();
    acceptedInvitation.reset();
}

void GameService::Worker::leaveCurrentMatch(bool tell) {
    if (!match) {
        return;
    }
    Matches::leave(*redis, match->record.id, match->side);
    match.reset();
    publish();
    if (tell) {
        answer(namedRoomEvent("myoutend"));
    }
}

// The queue, an invitation and a match: whatever the player waits for or plays.
void GameService::Worker::leaveEverything(bool tell) {
    stopWaiting();
    cancelInvitation();
    leaveCurrentMatch(tell);
}

void GameService::Worker::leaveMatch(const Json::Value&) {
    if (!signedIn) {
        return;
    }
    const bool waiting = wanted || openInvitation || acceptedInvitation;
    stopWaiting();
    cancelInvitation();
    if (match) {
        leaveCurrentMatch(true);
    } else if (waiting) {
        answer(namedRoomEvent("myoutend"));
    }
}

void GameService::Worker::sendMessage(const Json::Value& command) {
    const std::string body = json::stringMember(command, "ret_msg");
    if (signedIn && match && isPeerMessage(body)) {
        Matches::send(*redis, match->record.id, 1 - match->side, body);
    }
}

void GameService::Worker::unlockAchievement(const Json::Value& command) {
    if (signedIn) {
        PlayerStore::storeAchievement(
            *redis, me.id,
            {json::stringMember(command, "value"), json::intMember(command, "subvalue", -1)});
    }
}

void GameService::Worker::postScore(int board, const Json::Value& command) {
    if (signedIn) {
        PlayerStore::postScore(*redis, board, me.id, json::intMember(command, "value", -1));
    }
}

void GameService::Worker::showLeaderboards(const Json::Value&) {
    if (!requireSignIn()) {
        return;
    }
    std::vector<Leaderboard> boards;
    for (int board = 1; board <= kLeaderboards; ++board) {
        boards.push_back(PlayerStore::leaderboard(*redis, board, me.id, texts::kLeaderboardRows));
    }
    if (!redis->broken()) {
        show(texts::leaderboards(boards));
    }
}

void GameService::Worker::showAchievements(const Json::Value&) {
    if (!requireSignIn()) {
        return;
    }
    const std::vector<Achievement> stored = PlayerStore::achievements(*redis, me.id);
    if (!redis->broken()) {
        show(texts::achievements(stored));
    }
}

void GameService::Worker::invite(const Json::Value&) {
    if (!requireSignIn()) {
        return;
    }
    MatchPlayer invited;
    if (!settings.inviteName.empty()) {
        invited.id = PlayerStore::findByName(*redis, settings.inviteName).value_or("");
    } else if (lastOpponent) {
        invited.id = lastOpponent->id;
    }
    if (invited.id.empty()) {
        show(texts::nobodyToInvite(settings.inviteName));
        return;
    }
    if (invited.id == me.id) {
        show(std::string(texts::kCannotInviteYourself));
        return;
    }
    invited.name = PlayerStore::nameOf(*redis, invited.id);
    leaveEverything(true);
    const std::optional<std::string> id = Matches::newMatchId(*redis);
    if (!id) {
        return;
    }
    MatchRecord invitation;
    invitation.id = *id;
    invitation.state = MatchRecord::State::Invited;
    invitation.origin = MatchRecord::Origin::Invitation;
    invitation.players = {me, invited};
    if (Matches::invite(*redis, invitation)) {
        openInvitation = *id;
        show(texts::invitationSent(invited.name));
    }
}

void GameService::Worker::viewInvitations(const Json::Value&) {
    if (!requireSignIn()) {
        return;
    }
    const std::vector<MatchRecord> open = Matches::invitations(*redis, me.id);
    if (open.empty()) {
        if (!redis->broken()) {
            show(std::string(texts::kNoInvitations));
        }
        return;
    }
    show(texts::invitationFrom(open.front().players[0].name));
    answer(answerText("googleinviteed", "0", ""));
}

void GameService::Worker::acceptInvitation(const Json::Value&) {
    if (!signedIn) {
        return;
    }
    const std::vector<MatchRecord> open = Matches::invitations(*redis, me.id);
    if (open.empty()) {
        return;
    }
    leaveEverything(true);
    if (Matches::accept(*redis, open.front(), me.session)) {
        acceptedInvitation = open.front().id;
    } else if (!redis->broken()) {
        answer(errorAnswer(texts::kInvitationClosed));
    }
}

void GameService::Worker::storeCloudCopy(const Json::Value& command) {
    if (signedIn) {
        PlayerStore::storeCloudCopy(*redis, me.id, json::stringMember(command, "value"));
    }
}

void GameService::Worker::heartbeat() {
    if (!signedIn) {
        return;
    }
    const PlayerStore::Renewal renewal =
        PlayerStore::renew(*redis, me.id, me.session, settings.life());
    if (renewal == PlayerStore::Renewal::TakenOver) {
        endSession();
        answer(errorAnswer(texts::kSignedInElsewhere));
        answer(answerText("googlelogout", "0", ""));
        return;
    }
    if (match) {
        const std::optional<int64_t> beats =
            Matches::beat(*redis, match->record.id, me.id, match->opponent().id);
        if (!beats) {
            afterTask();
            return;
        }
        if (*beats != match->opponentBeats) {
            match->opponentBeats = *beats;
            match->missedBeats = 0;
        } else if (++match->missedBeats >= settings.lostAfterBeats) {
            leaveCurrentMatch(false);
            answer(namedRoomEvent("disconroom"));
        }
    } else if (wanted) {
        if (inQueue) {
            inQueue = Matchmaker::keepWaiting(
                *redis, {me.id, me.session, me.name, *wanted, settings.life()});
        } else if (++idleBeats >= kIdleBeatsBeforeAskingAgain) {
            requestMatch(*wanted, false);
        }
    }
    afterTask();
}

// A match is joined only when it is the one the player is waiting for: a pairing of the rule
// it asked for last, or the invitation it sent or accepted.
bool GameService::Worker::welcomes(const MatchRecord& record) const {
    if (match) {
        return false;
    }
    if (record.origin == MatchRecord::Origin::Queue) {
        return wanted == record.rule;
    }
    return record.id == openInvitation || record.id == acceptedInvitation;
}

void GameService::Worker::refuse(const MatchRecord& record, std::size_t side) {
    Matches::leave(*redis, record.id, side);
    if (wanted && !inQueue) {
        requestMatch(*wanted, false);
    }
}

void GameService::Worker::join(const MatchRecord& record, std::size_t side) {
    wanted.reset();
    inQueue = false;
    openInvitation.reset();
    acceptedInvitation.reset();
    match = Current{record, side};
    lastOpponent = match->opponent();
    publish();
    const MatchPlayer& opponent = match->opponent();
    Json::Value mine(Json::objectValue);
    mine["setdatacom"] = "setmy";
    mine["name"] = me.name;
    mine["realname"] = me.name;
    mine["id"] = me.id;
    mine["parid"] = me.id;
    answer(roomEvent(mine));
    Json::Value theirs(Json::objectValue);
    theirs["command"] = "sendmydata";
    theirs["name"] = opponent.name;
    theirs["realname"] = opponent.name;
    theirs["id"] = opponent.id;
    theirs["parid"] = opponent.id;
    answer(answerText("onmessage", "0", json::styled(theirs)));
    Json::Value opp(Json::objectValue);
    opp["setdatacom"] = "setopp";
    opp["name"] = opponent.name;
    answer(roomEvent(opp));
}

void GameService::Worker::noticeArrived(uint64_t noticeGeneration, const Notice& notice) {
    if (!signedIn || noticeGeneration != generation) {
        return;
    }
    if (notice.kind == Notice::Kind::Match) {
        matched(notice.match);
    } else if (const std::optional<MatchRecord> record =
                   Matches::invitation(*redis, notice.matchId)) {
        invited(*record);
    }
    afterTask();
}

void GameService::Worker::invited(const MatchRecord& record) {
    if (record.state == MatchRecord::State::Invited && record.players[1].id == me.id) {
        show(texts::invitationFrom(record.players[0].name));
        answer(answerText("googleinviteed", "0", ""));
    }
}

// A match notice: only for a match of this session, once, and one that is playing.
void GameService::Worker::matched(const MatchRecord& record) {
    const std::optional<std::size_t> side = record.sideOf(me.id, me.session);
    if (!side || record.state != MatchRecord::State::Playing ||
        (match && match->record.id == record.id)) {
        return;
    }
    if (welcomes(record)) {
        join(record, *side);
    } else {
        refuse(record, *side);
    }
}

void GameService::Worker::opponentLeft(uint64_t leftGeneration, const std::string& matchId) {
    if (leftGeneration != generation || !match || match->record.id != matchId) {
        return;
    }
    match.reset();
    publish();
    answer(namedRoomEvent("oppout"));
}

void GameService::Worker::readerLost(uint64_t lostGeneration) {
    if (signedIn && lostGeneration == generation) {
        connectionLost();
    }
}

void GameService::Worker::publish() {
    std::lock_guard lock(sharedMutex);
    view.generation = generation;
    view.signedIn = signedIn;
    view.player = me.id;
    view.session = me.session;
    view.matchId = match ? match->record.id : "";
    view.side = match ? match->side : 0;
    sharedChanged.notify_all();
}

bool GameService::Worker::isCurrent(const ReaderView& seen) const {
    std::lock_guard lock(sharedMutex);
    return view.generation == seen.generation && view.matchId == seen.matchId;
}

void GameService::Worker::readLoop() {
    std::unique_ptr<RedisConnection> reader;
    uint64_t connected = 0;
    std::string matchId;
    std::string matchAt;
    Clock::time_point nextInboxLook;
    while (true) {
        ReaderView seen;
        {
            std::unique_lock lock(sharedMutex);
            sharedChanged.wait(lock, [&] {
                return view.stopping ||
                       (view.signedIn && (view.generation != connected || reader != nullptr));
            });
            if (view.stopping) {
                return;
            }
            seen = view;
        }
        if (seen.generation != connected) {
            connected = seen.generation;
            matchId.clear();
            reader = RedisConnection::open(settings.address, settings.connectTimeout,
                                           settings.replyTimeout + settings.inboxPoll);
        }
        if (seen.matchId != matchId) {
            matchId = seen.matchId;
            matchAt = "0-0";
        }
        // The wait is for the match's messages, or out of a match for the session's notices;
        // the rest (invitations) waits its turn, so that a busy match costs one read a message.
        bool ok = reader && (matchId.empty() ? readNotices(*reader, seen, settings.inboxPoll)
                                             : readMatch(*reader, seen, matchAt));
        if (ok && Clock::now() >= nextInboxLook) {
            nextInboxLook = Clock::now() + settings.inboxPoll;
            ok = readNotices(*reader, seen, std::chrono::milliseconds(0));
        }
        if (!ok) {
            reader.reset();
            const uint64_t lost = connected;
            tasks.post([this, lost] { readerLost(lost); }, false);
        }
    }
}

bool GameService::Worker::readMatch(RedisConnection& reader, const ReaderView& seen,
                                    std::string& after) {
    const StreamRead<MatchEntry> read =
        Matches::readEntries(reader, seen.matchId, seen.side, after, settings.inboxPoll);
    if (read.failed) {
        return false;
    }
    after = read.next;
    for (const MatchEntry& entry : read.items) {
        if (entry.kind == MatchEntry::Kind::Out) {
            tasks.postAndWait([this, &seen] { opponentLeft(seen.generation, seen.matchId); });
            return true;
        }
        if (isPeerMessage(entry.body) && isCurrent(seen)) {
            answer(answerText("onmessage", "0", entry.body));
        }
    }
    return true;
}

bool GameService::Worker::readNotices(RedisConnection& reader, const ReaderView& seen,
                                      std::chrono::milliseconds block) {
    const StreamRead<Notice> read = Matches::takeNotices(reader, seen.player, seen.session, block);
    if (read.failed) {
        return false;
    }
    for (const Notice& notice : read.items) {
        tasks.postAndWait([this, &seen, &notice] { noticeArrived(seen.generation, notice); });
    }
    return true;
}

GameService::GameService(GameServiceSettings settings, GameServiceOutlets outlets)
    : worker_(std::make_unique<Worker>(std::move(settings), std::move(outlets))) {}

GameService::~GameService() = default;

std::string GameService::command(std::string_view text) {
    Json::Value command;
    if (!json::parse(text, command) || !command.isObject() || !command["command"].isString()) {
        return answerText("", "1", texts::kNotACommand);
    }
    const std::string name = command["command"].asString();
    const bool taken = worker_->tasks.post(
        [worker = worker_.get(), command = std::move(command)] { worker->handle(command); }, true);
    return answerText(name, taken ? "0" : "1", taken ? "" : texts::kBusy);
}

void GameService::beat(std::function<void()> done) {
    worker_->tasks.post(
        [worker = worker_.get(), done = std::move(done)] {
            worker->heartbeat();
            if (done) {
                done();
            }
        },
        false);
}

}  // namespace gridora::desktop::game_service
