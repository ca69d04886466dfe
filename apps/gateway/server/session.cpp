/*
 * Runs one player's session: it turns the game's commands and the server's pushes into calls on
 * the Redis stores and into answers on the game's link. What the player waits for (wanted_,
 * inQueue_, the two invitation ids) and what it plays (match_) decide whether a match notice is
 * joined or refused. Commands come in through command(), pushes through pushed(), and both end in
 * persist() when something worth keeping may have changed. A session that comes back goes through
 * restore() if it is no longer in memory, then attach() and then catchUp(). No lock guards the
 * state, so calls on one session must not overlap.
 */
#include "apps/gateway/server/session.h"

#include <charconv>
#include <functional>
#include <unordered_map>
#include <utility>

#include "apps/gateway/server/service_texts.h"
#include "apps/gateway/store/matchmaking.h"
#include "apps/gateway/store/player_names.h"
#include "apps/gateway/store/player_store.h"
#include "apps/gateway/store/presence.h"
#include "apps/gateway/store/service_keys.h"
#include "apps/gateway/wire/wire.h"
#include "gridora/util/json_text.h"
#include "gridora/util/ztutils.h"

namespace gridora::gateway {

namespace {

// Out of the queue and in no match, a wish waits this many renewals for the notice of a pairing
// that is on its way before it asks again: asking at once would pair the player twice.
constexpr int kIdleRenewalsBeforeAskingAgain = 2;

// A read of a match's stream brings at most 64 entries; a session that comes back reads at
// most this many reads' worth, more than a match's stream keeps.
constexpr int kMostReads = 16;

using wire::channelAnswer;

std::string roomEvent(const Json::Value& event) {
    return channelAnswer("onsetdata", "0", json::styled(event));
}

std::string errorAnswer(std::string_view message) {
    return channelAnswer("onerror", "1", message);
}

// A peer message is a JSON object of bounded size; anything else is not relayed.
bool isPeerMessage(std::string_view text) {
    Json::Value message;
    return text.size() <= kMaxMessageBytes && json::parse(text, message) && message.isObject();
}

// Stream entry ids "MS-SEQ" in their order; a text that is no id comes first.
std::pair<uint64_t, uint64_t> entryOrder(std::string_view id) {
    // Compared as number pairs, since as plain text "10-0" would sort before "9-0". A text that is
    // no id gives 0-0, which makes any real entry count as newer.
    std::pair<uint64_t, uint64_t> order{0, 0};
    const auto dash = id.find('-');
    if (!keys::isEntryId(id)) {
        return order;
    }
    std::from_chars(id.data(), id.data() + dash, order.first);
    std::from_chars(id.data() + dash + 1, id.data() + id.size(), order.second);
    return order;
}

// No rule is written as an empty text, which ruleOf() reads back as no rule, so a wish survives
// stateText() and restore() unchanged.
std::string_view ruleText(const std::optional<Rule>& rule) {
    return rule ? ruleName(*rule) : "";
}

std::optional<Rule> ruleOf(std::string_view text) {
    if (text == ruleName(Rule::Free)) {
        return Rule::Free;
    }
    if (text == ruleName(Rule::DoubleThree)) {
        return Rule::DoubleThree;
    }
    return std::nullopt;
}

void putOptional(Json::Value& state, const char* key, const std::optional<std::string>& value) {
    if (value) {
        state[key] = *value;
    }
}

// A missing or malformed id reads as no invitation rather than making the whole state unreadable.
std::optional<std::string> matchIdMember(const Json::Value& state, const char* key) {
    const std::string id = json::stringMember(state, key);
    return keys::isMatchId(id) ? std::optional(id) : std::nullopt;
}

}  // namespace

Session::Session(SessionPlace& place, std::string player, std::string session)
    : place_(place), me_{std::move(player), "Player", std::move(session)} {}

std::optional<MatchPlayer> Session::opponent() const {
    return match_ ? std::optional(match_->opponent()) : std::nullopt;
}

void Session::introduce(std::string_view name, std::string_view inviteName) {
    me_.name = cleanPlayerName(name);
    inviteName_ = std::string(inviteName);
}

// With no link the text is dropped, not queued. The two empty fields mark an answer that belongs
// to no match entry, unlike those relayed() sends.
void Session::answer(std::string text) {
    if (link_) {
        link_->send(wire::frameText(wire::Answer{std::move(text), {}, {}}));
    }
}

void Session::show(std::string text) {
    if (link_) {
        link_->send(wire::frameText(wire::Show{std::move(text)}));
    }
}

void Session::confirmTaken() {
    if (link_) {
        link_->send(wire::frameText(wire::Taken{taken_}));
    }
}

void Session::persist() {
    place_.stateChanged(me_.session);
}

// Gives the text only when it differs from stored_. It does not update stored_ itself, so the same
// change is offered again until stored_ is set to the new text.
std::optional<std::string> Session::stateToKeep() const {
    std::string text = stateText();
    return text != stored_ ? std::optional(std::move(text)) : std::nullopt;
}

// Call this before catchUp(): it sets the place from which the match's entries are read again and
// takes the presence for this gateway.
void Session::attach(std::shared_ptr<Link> link, std::string_view seenMatch,
                     std::string_view seenEntry) {
    link_ = std::move(link);
    if (match_) {
        // The game's own word on what it saw beats the kept lastEntry_, because an entry sent just
        // before the connection dropped may never have arrived. If it names another match or no
        // valid entry, reading starts from "0-0", the whole stream.
        const bool sawSome = seenMatch == match_->record.id && keys::isEntryId(seenEntry);
        lastEntry_ = sawSome ? std::string(seenEntry) : "0-0";
        // A message sent since the state was kept counts as run.
        taken_ = std::max(taken_, Matches::locate(redis(), match_->record.id, match_->side, me_,
                                                  place_.gatewayId())
                                      .value_or(0));
    }
    if (signedIn_) {
        Presences::take(redis(), {me_.id, {place_.gatewayId(), me_.session}},
                        place_.presenceLife());
    }
    persist();
}

// Entries come before notices: if the match has ended meanwhile, its Out entry clears match_, and
// a notice of the next match can be joined. The other way round, welcomes() would turn that notice
// away.
void Session::catchUp() {
    if (!link_ || !signedIn_) {
        return;
    }
    if (match_) {
        pullEntries();
    }
    takeNotices();
    persist();
}

void Session::command(const Json::Value& command, uint64_t seq) {
    // With taken_ at 7, a command numbered 7 is skipped and 8 runs and becomes the new mark.
    // Number 0 means unnumbered: it always runs and leaves taken_ alone.
    if (seq != 0 && seq <= taken_) {
        return;  // sent again after a reconnect, and run before it
    }
    seq_ = seq;
    // Raised before the command runs, so that the persist() inside run() covers this number too.
    taken_ = std::max(taken_, seq);
    run(command);
}

void Session::run(const Json::Value& command) {
    using Handler = std::function<void(Session&, const Json::Value&)>;
    // The wrappers take the session as an argument instead of capturing it, since the one static
    // table below serves every session.
    auto plain = [](void (Session::*method)()) -> Handler {
        return [method](Session& session, const Json::Value&) { (session.*method)(); };
    };
    auto with = [](void (Session::*method)(const Json::Value&)) -> Handler {
        return [method](Session& session, const Json::Value& args) { (session.*method)(args); };
    };
    auto score = [](int board) -> Handler {
        return
            [board](Session& session, const Json::Value& args) { session.postScore(board, args); };
    };
    static const std::unordered_map<std::string, Handler> kHandlers = {
        {"googlelogin", plain(&Session::signIn)},
        {"googlelogout", plain(&Session::signOut)},
        {"startmatch",
         [](Session& session, const Json::Value&) { session.startMatch(Rule::Free); }},
        {"startmatch33",
         [](Session& session, const Json::Value&) { session.startMatch(Rule::DoubleThree); }},
        // Both games have their records: the match runs on from here without the service.
        {"gamestart", [](Session&, const Json::Value&) {}},
        {"leavematch", plain(&Session::leaveMatch)},
        {"sendmessage", with(&Session::sendMessage)},
        {"unlockachivement", with(&Session::unlockAchievement)},
        {"changeleaderboard1", score(1)},
        {"changeleaderboard2", score(2)},
        {"changeleaderboard3", score(3)},
        {"googleleaderboard", plain(&Session::showLeaderboards)},
        {"googleachivement", plain(&Session::showAchievements)},
        {"googleinvite", plain(&Session::invite)},
        {"googleinviteview", plain(&Session::viewInvitations)},
        {"gcminviteedok", plain(&Session::acceptInvitation)},
        {"googleinviteedok", plain(&Session::acceptInvitation)},
        {"changejavadata", with(&Session::storeCloudCopy)},
    };
    // Names are matched in lower case, so "StartMatch" finds "startmatch". An unknown name is
    // ignored without an answer, though command() has already counted its number as taken.
    const std::string name = ztutils::toLower(json::stringMember(command, "command"));
    const auto it = kHandlers.find(name);
    if (it == kHandlers.end()) {
        return;
    }
    it->second(*this, command);
    // A relayed message changes nothing that is kept.
    if (name != "sendmessage") {
        persist();
    }
}

void Session::signIn() {
    // A repeated sign-in is answered as a success without touching the server, so the cloud copy
    // and the invitations are not announced again.
    if (signedIn_) {
        answer(channelAnswer("googlelogin", "0", ""));
        return;
    }
    const std::optional<SignInState> state = PlayerStore::signIn(
        redis(), {me_.id, {place_.gatewayId(), me_.session}}, me_.name, place_.presenceLife());
    // signedIn_ stays false here, so the game can simply send the command again.
    if (!state) {
        show(std::string(texts::kServiceUnavailable));
        answer(channelAnswer("googlelogin", "1", texts::kServiceUnavailable));
        return;
    }
    signedIn_ = true;
    answer(channelAnswer("googlelogin", "0", ""));
    if (state->cloudCopy) {
        Json::Value event(Json::objectValue);
        event["setdatacom"] = "checksavedata";
        event["value"] = *state->cloudCopy;
        answer(roomEvent(event));
    }
    // The title takes an invitation found at the start from "gcminviteed"; one found when the
    // player signs in again from the title must reach the title at once.
    if (!Matches::invitations(redis(), me_.id).empty()) {
        answer(channelAnswer(firstSignIn_ ? "gcminviteed" : "googleinviteed", "0", ""));
    }
    firstSignIn_ = false;
}

void Session::signOut() {
    if (signedIn_) {
        // This must come before endSignIn(), which drops match_ and the queue wish locally without
        // leaving them in the server. It also puts "myoutend" ahead of the sign-out answer.
        leaveEverything(true);
        endSignIn();
    }
    answer(channelAnswer("googlelogout", "0", ""));
}

void Session::endSignIn() {
    Presences::end(redis(), {me_.id, {place_.gatewayId(), me_.session}});
    Matches::forgetSession(redis(), me_.session);
    signedIn_ = false;
    wanted_.reset();
    inQueue_ = false;
    openInvitation_.reset();
    acceptedInvitation_.reset();
    match_.reset();
}

bool Session::requireSignIn() {
    if (!signedIn_) {
        answer(errorAnswer(texts::kSignInFirst));
    }
    return signedIn_;
}

void Session::startMatch(Rule rule) {
    if (!requireSignIn()) {
        return;
    }
    // The old invitation and match go first, so that a new wish never stands beside them. join()
    // had cleared wanted_ for a match being left, so that case is not taken for a pairing below.
    cancelInvitation();
    leaveCurrentMatch(true);
    // Paired meanwhile (not in the queue, the notice on its way): the notice decides, and is
    // refused when it brings the other rule.
    const bool paired = wanted_ && !inQueue_;
    wanted_ = rule;
    // Say the player was paired for Free and now asks for DoubleThree: no request goes out yet.
    // The Free notice arrives, welcomes() finds the rules differ, and refuse() leaves that match
    // and asks for DoubleThree.
    if (!paired) {
        requestMatch(rule, inQueue_);
    }
}

void Session::requestMatch(Rule rule, bool stillWaiting) {
    // Counting starts afresh with each request, so keepWaiting() gives the notice its full time.
    idleRenewals_ = 0;
    const MatchRequest request{me_.id, me_.session,          me_.name, place_.gatewayId(),
                               rule,   place_.presenceLife()};
    // A pairing's notices are on their way to both sessions.
    inQueue_ =
        Matchmaker::request(redis(), request, stillWaiting).outcome == Pairing::Outcome::Queued;
}

void Session::keepWaiting() {
    // Once a match is joined there is nothing to renew; a call then, or when signed out, does
    // nothing.
    if (!signedIn_ || !wanted_ || match_) {
        return;
    }
    const MatchRequest request{me_.id,   me_.session,          me_.name, place_.gatewayId(),
                               *wanted_, place_.presenceLife()};
    if (inQueue_) {
        inQueue_ = Matchmaker::keepWaiting(redis(), request);
    } else if (++idleRenewals_ >= kIdleRenewalsBeforeAskingAgain) {
        // The wait lapsed (the gateway stood still), or a pairing's notice was lost.
        requestMatch(*wanted_, false);
    }
    persist();
}

// Leaves the queue; a pairing that won the race still sends its notice, which is refused then.
void Session::stopWaiting() {
    // The flags are cleared even when nothing is withdrawn. With wanted_ empty, a late pairing is
    // refused and refuse() does not ask for another.
    if (inQueue_) {
        Matchmaker::withdraw(redis(), me_.id, me_.session);
    }
    wanted_.reset();
    inQueue_ = false;
}

void Session::cancelInvitation() {
    // Only the invitation this player sent is cancelled in the server. An accepted one is just
    // forgotten, so its match notice no longer fits welcomes() and is refused.
    if (openInvitation_) {
        Matches::cancel(redis(), *openInvitation_, me_.id);
    }
    openInvitation_.reset();
    acceptedInvitation_.reset();
}

void Session::leaveCurrentMatch(bool tell) {
    if (!match_) {
        return;
    }
    // The server is told first, as match_ holds the id and side it needs. With tell false the game
    // hears nothing about the match, as when the session ends or is taken over.
    Matches::leave(redis(), match_->record.id, match_->side);
    match_.reset();
    if (tell) {
        answer(wire::roomEventAnswer("myoutend"));
    }
}

// The queue, an invitation and a match: whatever the player waits for or plays.
void Session::leaveEverything(bool tell) {
    stopWaiting();
    cancelInvitation();
    leaveCurrentMatch(tell);
}

void Session::leaveMatch() {
    if (!signedIn_) {
        return;
    }
    // Worked out before the calls below clear these fields. The game gets one "myoutend" whether
    // it left a match or a wait, and none when it was doing neither.
    const bool waiting = wanted_ || openInvitation_ || acceptedInvitation_;
    stopWaiting();
    cancelInvitation();
    if (match_) {
        leaveCurrentMatch(true);
    } else if (waiting) {
        answer(wire::roomEventAnswer("myoutend"));
    }
}

void Session::sendMessage(const Json::Value& command) {
    const std::string body = json::stringMember(command, "ret_msg");
    // A message outside a match, or one that is no bounded JSON object, is dropped without an
    // answer. Sides are 0 and 1, so 1 - side is the opponent's. The command's number goes along
    // with the message.
    if (signedIn_ && match_ && isPeerMessage(body)) {
        Matches::send(redis(), match_->record.id, 1 - match_->side, body, seq_);
    }
}

void Session::unlockAchievement(const Json::Value& command) {
    if (signedIn_) {
        PlayerStore::storeAchievement(
            redis(), me_.id,
            {json::stringMember(command, "value"), json::intMember(command, "subvalue", -1)});
    }
}

void Session::postScore(int board, const Json::Value& command) {
    if (signedIn_) {
        // A missing value is passed on as -1, not 0, so it differs from a real score of zero.
        PlayerStore::postScore(redis(), board, me_.id, json::intMember(command, "value", -1));
    }
}

void Session::showLeaderboards() {
    if (!requireSignIn()) {
        return;
    }
    std::vector<Leaderboard> boards;
    for (int board = 1; board <= kLeaderboards; ++board) {
        boards.push_back(PlayerStore::leaderboard(redis(), board, me_.id, texts::kLeaderboardRows));
    }
    show(texts::leaderboards(boards));
}

void Session::showAchievements() {
    if (requireSignIn()) {
        show(texts::achievements(PlayerStore::achievements(redis(), me_.id)));
    }
}

void Session::invite() {
    if (!requireSignIn()) {
        return;
    }
    MatchPlayer invited;
    // A name given at the start goes before the last opponent. If nobody has that name, the last
    // opponent is not tried instead: the player is told so.
    if (!inviteName_.empty()) {
        invited.id = PlayerStore::findByName(redis(), inviteName_).value_or("");
    } else if (lastOpponent_) {
        invited.id = lastOpponent_->id;
    }
    if (invited.id.empty()) {
        show(texts::nobodyToInvite(inviteName_));
        return;
    }
    if (invited.id == me_.id) {
        show(std::string(texts::kCannotInviteYourself));
        return;
    }
    invited.name = PlayerStore::nameOf(redis(), invited.id);
    // Done after the checks above, so a name nobody has, or the player's own, does not cost the
    // player the current match or place in the queue.
    leaveEverything(true);
    const std::optional<std::string> id = Matches::newMatchId(redis());
    if (!id) {
        return;
    }
    MatchRecord invitation;
    invitation.id = *id;
    invitation.state = MatchRecord::State::Invited;
    invitation.origin = MatchRecord::Origin::Invitation;
    // The inviter is players[0] and the invited player players[1]; invited() and viewInvitations()
    // rely on that order. The invited side has no session yet: it is given when the invitation is
    // accepted.
    invitation.players = {me_, invited};
    if (Matches::invite(redis(), invitation, Presences::of(redis(), invited.id))) {
        // Remembering the id is what lets welcomes() join the match once the other player accepts.
        openInvitation_ = *id;
        show(texts::invitationSent(invited.name));
    }
}

void Session::viewInvitations() {
    if (!requireSignIn()) {
        return;
    }
    const std::vector<MatchRecord> open = Matches::invitations(redis(), me_.id);
    if (open.empty()) {
        show(std::string(texts::kNoInvitations));
        return;
    }
    // Only the first open invitation is shown, and acceptInvitation() takes the first as well. It
    // reads the list again, so the two can differ if the list changed in between.
    show(texts::invitationFrom(open.front().players[0].name));
    answer(channelAnswer("googleinviteed", "0", ""));
}

void Session::acceptInvitation() {
    if (!signedIn_) {
        return;
    }
    const std::vector<MatchRecord> open = Matches::invitations(redis(), me_.id);
    if (open.empty()) {
        return;
    }
    // This must come before the id is stored below, since it clears acceptedInvitation_. The list
    // was read beforehand, so the record is still at hand.
    leaveEverything(true);
    if (Matches::accept(redis(), open.front(), me_.session, place_.gatewayId())) {
        // Accepting does not start the match here: the match begins when its notice arrives and
        // welcomes() finds this id.
        acceptedInvitation_ = open.front().id;
    } else {
        answer(errorAnswer(texts::kInvitationClosed));
    }
}

void Session::storeCloudCopy(const Json::Value& command) {
    if (signedIn_) {
        PlayerStore::storeCloudCopy(redis(), me_.id, json::stringMember(command, "value"));
    }
}

// A match is joined only when it is the one the player is waiting for: a pairing of the rule
// it asked for last, or the invitation it sent or accepted.
bool Session::welcomes(const MatchRecord& record) const {
    // While a match runs no other is welcome, so a second notice cannot replace it.
    if (match_) {
        return false;
    }
    if (record.origin == MatchRecord::Origin::Queue) {
        return wanted_ == record.rule;
    }
    // An empty invitation id equals no record's id, so without an open or accepted invitation the
    // answer is no.
    return record.id == openInvitation_ || record.id == acceptedInvitation_;
}

void Session::refuse(const MatchRecord& record, std::size_t side) {
    Matches::leave(redis(), record.id, side);
    // The refused pairing used up the player's request, so a wish that still stands is asked for
    // anew. A player still in the queue keeps the place, and one with no wish just leaves the
    // match.
    if (wanted_ && !inQueue_) {
        requestMatch(*wanted_, false);
    }
}

void Session::join(const MatchRecord& record, std::size_t side, std::string_view notice) {
    // Whatever the player waited for is settled by this match; a wish left standing would bring
    // further pairings.
    wanted_.reset();
    inQueue_ = false;
    openInvitation_.reset();
    acceptedInvitation_.reset();
    match_ = Current{record, side};
    lastOpponent_ = match_->opponent();
    // Set before the early entries are relayed: relayed() drops what is not newer than lastEntry_,
    // and a position left from an earlier match could swallow them.
    lastEntry_ = "0-0";
    // What the opponent sent before this side said where it is held was pushed nowhere.
    const StreamRead<MatchEntry> early =
        Matches::join(redis(), record, side, place_.gatewayId(), notice);
    const MatchPlayer& opponent = match_->opponent();
    Json::Value mine(Json::objectValue);
    mine["setdatacom"] = "setmy";
    mine["name"] = me_.name;
    mine["realname"] = me_.name;
    mine["id"] = me_.id;
    mine["parid"] = me_.id;
    answer(roomEvent(mine));
    // This goes out on the channel of the opponent's messages but is made here from the record. It
    // is sent before the early entries, so the game knows the opponent before it gets a message
    // from it.
    Json::Value theirs(Json::objectValue);
    theirs["command"] = "sendmydata";
    theirs["name"] = opponent.name;
    theirs["realname"] = opponent.name;
    theirs["id"] = opponent.id;
    theirs["parid"] = opponent.id;
    answer(channelAnswer("onmessage", "0", json::styled(theirs)));
    Json::Value opp(Json::objectValue);
    opp["setdatacom"] = "setopp";
    opp["name"] = opponent.name;
    answer(roomEvent(opp));
    for (const MatchEntry& entry : early.items) {
        // Asked again for each entry, because an Out entry makes relayed() clear match_, and
        // relayed() uses both without checking them.
        if (match_ && link_) {
            relayed(entry);
        }
    }
}

void Session::takeNotices() {
    const StreamRead<Notice> read = Matches::takeNotices(redis(), me_.id, me_.session);
    // A notice may also have come as a push. One for the match being played is ignored by
    // matched(), so taking it twice does no harm.
    for (const Notice& notice : read.items) {
        noticeArrived(notice);
    }
}

void Session::noticeArrived(const Notice& notice) {
    if (notice.kind == Notice::Kind::Match) {
        // The notice was taken by the read, so no text is handed on; a pushed notice passes its
        // text through to Matches::join().
        matched(notice.match, {});
    } else if (const std::optional<MatchRecord> record =
                   Matches::invitation(redis(), notice.matchId)) {
        invited(*record);
    }
}

void Session::invited(const MatchRecord& record) {
    // The record was read afresh, so an invitation withdrawn or accepted since the notice was
    // written shows nothing.
    if (record.state == MatchRecord::State::Invited && record.players[1].id == me_.id) {
        show(texts::invitationFrom(record.players[0].name));
        answer(channelAnswer("googleinviteed", "0", ""));
    }
}

// A match notice: only for a match of this session, once, and one that is playing.
void Session::matched(const MatchRecord& record, std::string_view notice) {
    const std::optional<std::size_t> side = record.sideOf(me_.id, me_.session);
    if (!side || record.state != MatchRecord::State::Playing ||
        (match_ && match_->record.id == record.id)) {
        return;
    }
    if (welcomes(record)) {
        join(record, *side, notice);
    } else {
        refuse(record, *side);
    }
}

void Session::pushed(const Push& push) {
    // An invitation is let through whatever session it names; the other kinds must name this one.
    if (push.session != me_.session && push.kind != Push::Kind::Invitation) {
        return;
    }
    // Handled before the link is looked at, since a session whose game is away must also give way
    // to the new sign-in.
    if (push.kind == Push::Kind::TakenOver) {
        takenOver();
        return;
    }
    // Away, the session takes nothing: all of it is read from the server when the game is back.
    if (!link_ || !signedIn_) {
        return;
    }
    switch (push.kind) {
        case Push::Kind::Relay:
            // A push may arrive after its match was left; the id keeps it out of the next one.
            if (match_ && match_->record.id == push.matchId) {
                relayed({MatchEntry::Kind::Message, push.entry, push.body});
            }
            return;
        case Push::Kind::Out:
            if (match_ && match_->record.id == push.matchId) {
                opponentLeft();
                persist();
            }
            return;
        case Push::Kind::Notice:
            // The push carries the record, which saves a read. If the text does not parse or the
            // match is not playing, the notices are read from the server instead.
            if (const std::optional<MatchRecord> record = Matches::recordOfNotice(push.body);
                record && record->state == MatchRecord::State::Playing) {
                matched(*record, push.body);
            } else {
                takeNotices();
            }
            persist();
            return;
        case Push::Kind::Invitation:
            takeNotices();
            persist();
            return;
        case Push::Kind::TakenOver:
            return;
    }
}

void Session::relayed(const MatchEntry& entry) {
    // With lastEntry_ at "5-1", a second "5-1" is dropped and "5-2" passes. The position moves on
    // even for a body that is not relayed, so it is not looked at again.
    if (entryOrder(entry.id) <= entryOrder(lastEntry_)) {
        return;  // delivered already, by a read after a reconnect
    }
    lastEntry_ = entry.id;
    if (entry.kind == MatchEntry::Kind::Out) {
        opponentLeft();
    } else if (isPeerMessage(entry.body)) {
        // The match and entry ids travel with the message; attach() takes the same pair to know
        // where to go on.
        link_->send(wire::frameText(wire::Answer{channelAnswer("onmessage", "0", entry.body),
                                                 match_->record.id, entry.id}));
    }
}

void Session::pullEntries() {
    // Ends early when the match is over, a read fails or nothing is left.
    for (int reads = 0; reads < kMostReads && match_; ++reads) {
        const StreamRead<MatchEntry> read =
            Matches::readEntries(redis(), match_->record.id, match_->side, lastEntry_);
        if (read.failed || read.items.empty()) {
            return;
        }
        for (const MatchEntry& entry : read.items) {
            if (match_ && link_) {
                relayed(entry);
            }
        }
        if (match_) {
            // The position only moves forward, so the next round starts after what this one read
            // and a push of the same entries counts as delivered.
            lastEntry_ =
                std::max(lastEntry_, read.next, [](const std::string& a, const std::string& b) {
                    return entryOrder(a) < entryOrder(b);
                });
        }
    }
}

// Changes this session alone and tells the server nothing; opponentGone() leaves the match there
// first.
void Session::opponentLeft() {
    match_.reset();
    answer(wire::roomEventAnswer("oppout"));
}

void Session::opponentGone() {
    if (match_) {
        // No Out entry brought this news, so this side leaves the match itself, while match_ still
        // holds the id and side.
        Matches::leave(redis(), match_->record.id, match_->side);
        opponentLeft();
        persist();
    }
}

void Session::takenOver() {
    // A session that is signed out has nothing to give up, so a repeated push sends no second
    // answer.
    if (!signedIn_) {
        return;
    }
    // The other sign-in holds the profile now: its presence is not this session's to end.
    leaveEverything(false);
    Matches::forgetSession(redis(), me_.session);
    signedIn_ = false;
    answer(errorAnswer(texts::kSignedInElsewhere));
    answer(channelAnswer("googlelogout", "0", ""));
    persist();
}

void Session::end() {
    if (signedIn_) {
        leaveEverything(false);
        endSignIn();
    }
    // The kept state goes last, and no persist() follows, which would report a change for a
    // session that is over.
    PlayerStore::forgetSessionState(redis(), me_.id, me_.session);
    link_.reset();
}

// The same state must give the same text, as stateToKeep() compares texts. A field added here
// needs its reading in restore(), or it is lost when the session is restored.
std::string Session::stateText() const {
    Json::Value state(Json::objectValue);
    state["session"] = me_.session;
    state["name"] = me_.name;
    state["invite"] = inviteName_;
    state["signedIn"] = signedIn_;
    state["wanted"] = std::string(ruleText(wanted_));
    state["inQueue"] = inQueue_;
    state["taken"] = Json::UInt64(taken_);
    putOptional(state, "openInvitation", openInvitation_);
    putOptional(state, "acceptedInvitation", acceptedInvitation_);
    if (match_) {
        state["match"] = Matches::noticeText(match_->record);
        state["side"] = static_cast<int>(match_->side);
        state["lastEntry"] = lastEntry_;
    }
    if (lastOpponent_) {
        state["lastOpponent"] = lastOpponent_->id;
        state["lastOpponentName"] = lastOpponent_->name;
    }
    return json::styled(state);
}

std::unique_ptr<Session> Session::restore(SessionPlace& place, std::string_view player,
                                          std::string_view text) {
    Json::Value state;
    if (!json::parse(text, state) || !state.isObject()) {
        return nullptr;
    }
    // No "match" member means a session without a match. One that is there but cannot be read
    // fails the whole restore, so a match is not lost unnoticed.
    std::optional<MatchRecord> record;
    if (const std::string match = json::stringMember(state, "match"); !match.empty()) {
        record = Matches::recordOfNotice(match);
        if (!record) {
            return nullptr;
        }
    }
    const int side = json::intMember(state, "side", -1);
    const std::string session = json::stringMember(state, "session");
    // The range of side is checked before it is used as an index, and a missing side reads as -1
    // and fails. The record must also name this player on that side.
    if (!keys::isToken(session) ||
        (record &&
         (side < 0 || side > 1 || record->players[static_cast<std::size_t>(side)].id != player))) {
        return nullptr;
    }
    auto restored = std::make_unique<Session>(place, std::string(player), session);
    Session& s = *restored;
    s.me_.name = cleanPlayerName(json::stringMember(state, "name"));
    s.inviteName_ = json::stringMember(state, "invite");
    s.signedIn_ = state["signedIn"].isBool() && state["signedIn"].asBool();
    // The next sign-in of a restored session therefore announces invitations with
    // "googleinviteed".
    s.firstSignIn_ = false;
    s.wanted_ = ruleOf(json::stringMember(state, "wanted"));
    s.inQueue_ = state["inQueue"].isBool() && state["inQueue"].asBool();
    // A negative number becomes 0; cast to unsigned it would be huge, and every numbered command
    // would be skipped as already run.
    s.taken_ = static_cast<uint64_t>(std::max<int64_t>(0, json::int64Member(state, "taken")));
    s.openInvitation_ = matchIdMember(state, "openInvitation");
    s.acceptedInvitation_ = matchIdMember(state, "acceptedInvitation");
    if (record) {
        s.match_ = Current{*record, static_cast<std::size_t>(side)};
        s.lastEntry_ = json::stringMember(state, "lastEntry", "0-0");
    }
    if (const std::string last = json::stringMember(state, "lastOpponent"); keys::isToken(last)) {
        // The session is left empty, as invite() takes only the id from here.
        s.lastOpponent_ =
            MatchPlayer{last, cleanPlayerName(json::stringMember(state, "lastOpponentName")), ""};
    }
    // The text read counts as stored, so nothing is written back until the state differs from it.
    s.stored_ = std::string(text);
    return restored;
}

}  // namespace gridora::gateway
