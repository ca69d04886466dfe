// The exchange with the game-data server: the game-information request and its answer, and the
// gift claims.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

#include "engine2d/platform/HttpClient.h"
#include "engine2d/platform/NotificationCenter.h"
#include "engine2d/platform/UserDefault.h"
#include "gridora/app/app_manager.h"
#include "gridora/host/host_calls.h"
#include "gridora/server/var_list.h"
#include "gridora/util/door_protocol.h"
#include "gridora/util/envelope.h"
#include "gridora/util/json_text.h"
#include "gridora/util/ztutils.h"

namespace gridora {

namespace {

using door::kGameInfoId;
using door::kGiftId;
using door::kSuccess;
// Changing this name would give an installation a new id, and the server would take it for another
// player.
constexpr const char* kDoorPlayerKey = "doorplayer";
// The key of the message in the text tables, not the message itself.
constexpr const char* kGiftReceivedText = "giftreceived";

// A server time outside these seconds is no time at all (a counter, milliseconds, garbage):
// the clock keeps its own.
constexpr int64_t kEarliestServerTime = 1'000'000'000;
// With these bounds 1'700'000'000 is accepted, while the same moment in milliseconds,
// 1'700'000'000'000, is refused.
constexpr int64_t kLatestServerTime = 100'000'000'000;

// Gift amounts beyond this cannot change a record of 32 bits more than clamping does.
constexpr int64_t kLargestGiftAmount = int64_t{1} << 32;

struct DoorServer {
    std::string host;
    int port = door::kPort;
};

// Belongs to the process, not to a manager: a server set before the first manager exists, or
// before a restart, stays in force.
DoorServer& doorServer() {
    static DoorServer server;
    return server;
}

// The opened answer when it is one of `ifid` that reports success.
bool openAnswer(const engine2d::HttpResponse* response, const char* ifid, Json::Value& answer) {
    // Checks in three steps: the transfer succeeded, the opened envelope parses, and its members
    // fit. Callers may use answer only after true, since a failed check can leave it partly
    // filled.
    if (response == nullptr || !response->succeeded) {
        return false;
    }
    if (!json::parse(decriptJsonData(response->body), answer)) {
        return false;
    }
    // The answer must repeat the id of its request, so a reply to a gift claim is never taken for
    // game information.
    return ztutils::iequals(json::stringMember(answer, "ifid"), ifid) &&
           ztutils::iequals(json::stringMember(answer, "result"), kSuccess);
}

// The first clamp keeps the sum within 64 bits, the second keeps the result a count that is not
// negative. With old 5 an amount of -10 gives 0; with old 2'147'483'640 an amount of 100 gives
// 2'147'483'647.
int32_t addGift(int32_t old, int64_t amount) {
    const int64_t bounded = std::clamp(amount, -kLargestGiftAmount, kLargestGiftAmount);
    return static_cast<int32_t>(
        std::clamp<int64_t>(old + bounded, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

void AppManager::setDoorServer(std::string host, int port) {
    doorServer() = {std::move(host), port};
}

std::string AppManager::doorUrl() {
    const DoorServer& server = doorServer();
    if (server.host.empty()) {
        return {};
    }
    return "http://" + server.host + ":" + std::to_string(server.port) + std::string(door::kPath);
}

std::string AppManager::doorPlayerId() {
    engine2d::UserDefault& settings = *engine2d::UserDefault::getInstance();
    std::string id = settings.getStringForKey(kDoorPlayerKey, "");
    if (id.empty()) {
        // Drawn once and stored before it is used, so later requests and later runs send the same
        // id.
        id = ztutils::randomHexDigits(16);
        settings.setStringForKey(kDoorPlayerKey, id);
    }
    return id;
}

void AppManager::conSvrData(const std::string& url, const char* body, std::size_t length,
                            DoorCallback callback, const std::string& userData) {
    engine2d::HttpRequest request;
    request.type = engine2d::HttpRequest::Type::Post;
    request.url = url;
    // Copies the bytes, because callers pass a local string that is gone before the answer
    // arrives.
    request.body.assign(body, length);
    request.tag = userData;
    // The answer can arrive after the manager has gone, so the request holds a weak pointer and
    // the callback is then skipped.
    request.callback = [self = std::weak_ptr<AppManager*>(alive_),
                        callback](const engine2d::HttpResponse& response) {
        if (const std::shared_ptr<AppManager*> alive = self.lock()) {
            ((*alive)->*callback)(engine2d::HttpClient::getInstance(), &response);
        }
    };
    // Asked as the host expects; a request without a network fails on its own.
    checkNet();
    engine2d::HttpClient::getInstance()->send(std::move(request));
}

void AppManager::conSvr(const std::string& url, const char* body, std::size_t length,
                        DoorCallback callback) {
    conSvrData(url, body, length, callback, {});
}

void AppManager::connectDoor() {
    const std::string url = doorUrl();
    // Without a server nothing is counted and no notification follows, so a caller must not wait
    // for one.
    if (url.empty()) {
        return;
    }
    VarList& vars = *VarList::getInstance();
    Json::Value request;
    request["ifid"] = kGameInfoId;
    request["language"] = vars.getSVR_VAR_Language();
    request["country"] = vars.getSVR_VAR_Country();
    request["version"] = VarList::kBuildVersion;
    request["player"] = doorPlayerId();
    const std::string envelope = makeJsonData(request);
    // Counted before the request leaves; connectDoorEnd() takes it off again on success and on
    // failure alike.
    ++doorRequests_;
    conSvr(url, envelope.data(), envelope.size(), &AppManager::connectDoorEnd);
}

void AppManager::endDoorRequest() {
    // With two requests under way the first answer only lowers the count from 2 to 1; the second
    // brings it to 0 and posts the notification.
    if (doorRequests_ > 0 && --doorRequests_ == 0) {
        engine2d::NotificationCenter::getInstance()->postNotification(kDoorAnsweredNotification);
    }
}

void AppManager::connectDoorEnd(engine2d::HttpClient* /*client*/,
                                const engine2d::HttpResponse* response) {
    Json::Value answer;
    if (!openAnswer(response, kGameInfoId, answer)) {
        endDoorRequest();
        return;
    }
    VarList& vars = *VarList::getInstance();
    vars.parseNotifyTxt(json::stringMember(answer, "noti_txt"));
    vars.parseNotifyUrl(json::stringMember(answer, "noti_url"));
    vars.setSVR_VAR_Game_Var(json::stringMember(answer, "game_var"));
    vars.setSVR_VAR_GameUpdate_Var(json::stringMember(answer, "game_up"));
    vars.setSVR_Gift_Kind(json::intMember(answer, "gift_idx"));
    vars.setSVR_Gift_Value(json::stringMember(answer, "gift_desc"));

    const int64_t serverTime = json::int64Member(answer, "curtime");
    if (serverTime >= kEarliestServerTime && serverTime <= kLatestServerTime) {
        setSvrTimeMs(serverTime);
    }

    // These calls take no arguments and work on what vars holds, so they follow the setters above.
    vars.checkNotify();
    vars.parseGameVar();
    // The update versions the server sends take effect in this run's version check.
    vars.parseGameUpdateVar();
    vars.checkVarList();
    // Comes before the gift check, so whoever waits for the game information does not also wait
    // for a gift claim.
    endDoorRequest();
    vars.checkGift();
}

void AppManager::receiveGift(int32_t index) {
    const std::string url = doorUrl();
    // Index 0 stands for no gift. An index under way or already applied is refused; one whose
    // claim failed is in neither set and may be claimed again.
    if (url.empty() || index == 0 || giftClaims_.contains(index) || giftsApplied_.contains(index)) {
        return;
    }
    Json::Value request;
    request["ifid"] = kGiftId;
    request["gift_idx"] = index;
    request["player"] = doorPlayerId();
    const std::string envelope = makeJsonData(request);
    // Bound now because a later game-information answer may replace the gift's value while this
    // claim is under way.
    giftClaims_[index] = VarList::getInstance()->getSVR_Gift_Value();
    conSvrData(url, envelope.data(), envelope.size(), &AppManager::GiftEnd, std::to_string(index));
}

void AppManager::GiftEnd(engine2d::HttpClient* /*client*/, const engine2d::HttpResponse* response) {
    if (response == nullptr) {
        return;
    }
    // A tag that is not a number gives 0, which is never among the claims because receiveGift()
    // refuses it.
    const int32_t index = static_cast<int32_t>(std::strtol(response->tag.c_str(), nullptr, 10));
    const auto claim = giftClaims_.find(index);
    if (claim == giftClaims_.end()) {
        return;
    }
    // Moved out first because erase() destroys the entry. The claim is removed before the answer
    // is judged, so a failed one can be tried again.
    const std::string contents = std::move(claim->second);
    giftClaims_.erase(claim);

    Json::Value answer;
    Json::Value gift;
    // The server's answer only confirms the claim; what is given comes from the contents bound
    // when it was sent.
    if (!openAnswer(response, kGiftId, answer) || !json::parse(contents, gift) ||
        !gift.isObject()) {
        return;
    }
    // Marked before the record changes, so the same index cannot be added twice in this run.
    giftsApplied_.insert(index);

    const std::string reset = json::stringMember(gift, "reset", "N");
    // Only the first letter counts: "Y" and "yes" both reset, and a missing member reads as "N".
    if (!reset.empty() && (reset[0] == 'Y' || reset[0] == 'y')) {
        setCloudRest(true);
    }
    saveData_.setWin(addGift(saveData_.getWin(), json::int64Member(gift, "win")));
    saveData_.setDraw(addGift(saveData_.getDraw(), json::int64Member(gift, "draw")));
    saveData_.setLose(addGift(saveData_.getLose(), json::int64Member(gift, "lose")));
    // The record goes to the host even if the file could not be written; the player is told of the
    // gift only when it was.
    const bool saved = saveSaveData();
    setMyWinLose();
    if (saved) {
        toastLong(getstringDataStr(kGiftReceivedText));
    }
}

}  // namespace gridora
