/*
 * Fetches a JSON list of other games and decides when the page that shows them may open.
 * requestList sends the HTTP request, and its callback passes the body through onListArrived to
 * readList, which filters the games and starts the picture downloads. From then on isMoreViewOk
 * answers from the state of those downloads, with one random draw after each request, and
 * getIconlist hands the page its content. One shared manager in a static slot holds all of this,
 * and the connect and disconnect functions at the end tie it to the menus and the host.
 */
#include "gridora/promo/more_manager.h"

#include <json/value.h>

#include <algorithm>
#include <utility>

#include "engine2d/base/RefPtr.h"
#include "engine2d/platform/HttpClient.h"
#include "engine2d/scene/Director.h"
#include "gridora/host/host_calls.h"
#include "gridora/menus/cross_manager.h"
#include "gridora/menus/menu_links.h"
#include "gridora/promo/more_scene.h"
#include "gridora/server/download_name.h"
#include "gridora/ui/image_downloader.h"
#include "gridora/util/json_text.h"
#include "gridora/util/ztutils.h"

namespace gridora {

namespace {

engine2d::RefPtr<MoreManager>& sharedSlot() {
    static engine2d::RefPtr<MoreManager> manager;
    return manager;
}

std::string& contentServerAddress() {
    static std::string address(MoreManager::kDefaultContentServer);
    return address;
}

// A country list of the form "kr,jp" (any case, spaces ignored) names country.
bool namesCountry(const std::string& list, const std::string& country) {
    for (const std::string& code : ztutils::split(list, ", ")) {
        if (ztutils::iequals(code, country)) {
            return true;
        }
    }
    return false;
}

// A list member that is an array of texts or one text of names separated by commas.
bool listNames(const Json::Value& list, const char* key, const std::string& name) {
    // The array form must match exactly, while the text form goes through namesCountry and ignores
    // case.
    const Json::Value& member = list[key];
    if (member.isArray()) {
        for (const Json::Value& item : member) {
            if (item.isString() && item.asString() == name) {
                return true;
            }
        }
        return false;
    }
    return namesCountry(json::stringMember(list, key), name);
}

// Deny wins over allow, and an empty allow list means all countries: allow "kr,jp" with deny "jp"
// leaves kr alone.
bool shownIn(const Json::Value& game, const std::string& country) {
    const std::string allowed = json::stringMember(game, "AOS_ALLOW_CONTRY_CODE");
    if (!allowed.empty() && !namesCountry(allowed, country)) {
        return false;
    }
    return !namesCountry(json::stringMember(game, "AOS_DENY_CONTRY_CODE"), country);
}

}  // namespace

MoreManager* MoreManager::getInstance() {
    engine2d::RefPtr<MoreManager>& slot = sharedSlot();
    if (!slot) {
        slot = engine2d::adoptRef(new MoreManager());
    }
    return slot.get();
}

void MoreManager::closeInstance() {
    sharedSlot().reset();
}

void MoreManager::setContentServer(std::string address) {
    contentServerAddress() = std::move(address);
}

std::string MoreManager::contentServer() {
    return contentServerAddress();
}

void MoreManager::requestList(Request request) {
    if (request.listAddress.empty()) {
        request.listAddress = contentServer() + std::string(kListPath);
    }
    if (request.ownPackage.empty()) {
        request.ownPackage = std::string(host::kAppStoreId);
    }
    if (request.country.empty()) {
        request.country = CrossManager::getInstance()->getCrossCountry();
    }
    // Kept for the answer: readList and pictureAddress need its package, country, key and format
    // later.
    request_ = std::move(request);
    // The old list goes at once, so isReady answers false until the new one has come, and stays
    // false when the request fails.
    clearList();
    lotteryArmed_ = true;
    // The callback carries its own copy: after two requests, the answer numbered 1 finds
    // generation_ at 2 and is dropped.
    const uint64_t generation = ++generation_;
    engine2d::HttpRequest http;
    http.url = request_.listAddress;
    // Delivered only to the manager that asked, if it is still there.
    http.callback = [generation](const engine2d::HttpResponse& response) {
        // Reads the slot directly, because getInstance would create a new manager for an answer
        // that comes after closeInstance.
        MoreManager* manager = sharedSlot().get();
        if (manager != nullptr && response.succeeded) {
            manager->onListArrived(generation, response.body);
        }
    };
    engine2d::HttpClient::getInstance()->send(std::move(http));
}

void MoreManager::clearList() {
    games_.clear();
    pictures_ = {};
    rate_ = kDefaultRate;
    listRead_ = false;
    noLottery_ = false;
}

void MoreManager::onListArrived(uint64_t generation, const std::string& body) {
    // An answer to an older request than the last one is not the list asked for.
    if (generation == generation_) {
        readList(body);
    }
}

bool MoreManager::readList(std::string_view text) {
    clearList();
    Json::Value list;
    if (!json::parse(text, list) || !list.isObject()) {
        return false;
    }
    rate_ = std::clamp(json::intMember(list, "RATE", kDefaultRate), 0, 100);
    noLottery_ = listNames(list, "DENY_APPID", request_.ownPackage);
    pictures_.background = fetchPicture(json::stringMember(list, "BG_IMG_URL_COL"));
    pictures_.more = fetchPicture(json::stringMember(list, "MORE_IMG_URL"));
    pictures_.start = fetchPicture(json::stringMember(list, "START_IMG_URL"));
    pictures_.iconBack = fetchPicture(json::stringMember(list, "ICONBACK_IMG_URL"));
    pictures_.close = fetchPicture(json::stringMember(list, "X_IMG_URL"));
    const Json::Value& games = list["GAMES"];
    if (games.isArray()) {
        for (const Json::Value& game : games) {
            // Counts accepted games, so entries that are skipped take no place on the page.
            if (static_cast<int>(games_.size()) == kMaxGames) {
                break;
            }
            std::string package = json::stringMember(game, request_.platformKey.c_str());
            if (package.empty()) {
                package = json::stringMember(game, "PACKAGE");
            }
            if (!game.isObject() || package.empty() || package == request_.ownPackage ||
                !shownIn(game, request_.country)) {
                continue;
            }
            // Fetched after the filters, so a game that is left out costs no download.
            std::string icon = fetchPicture(json::stringMember(game, "IMG_URL"));
            if (!icon.empty()) {
                games_.push_back({std::move(icon), std::move(package)});
            }
        }
    }
    listRead_ = true;
    return true;
}

std::string MoreManager::pictureAddress(const std::string& named) const {
    std::string address = named;
    if (!ztutils::hasWebScheme(address)) {
        // Takes the list's folder: with a list at "/more/list.json", "a.png" becomes
        // "/more/a.png". An address without a slash gives an empty folder, since npos + 1 is 0.
        const std::string& list = request_.listAddress;
        address = list.substr(0, list.rfind('/') + 1) + address;
    }
    // The content server keeps each picture in both forms.
    constexpr std::string_view kPng = ".png";
    // The size test leaves a bare ".png" as it is; "a.png" becomes "a.webp".
    if (ztutils::iequals(request_.pictureFormat, "webp") && address.size() > kPng.size() &&
        ztutils::iendsWith(address, kPng)) {
        address.replace(address.size() - kPng.size(), kPng.size(), ".webp");
    }
    return address;
}

// Returns the file name without waiting for the download; isReady asks later whether the file is
// there.
std::string MoreManager::fetchPicture(const std::string& named) {
    if (named.empty()) {
        return {};
    }
    const std::string address = pictureAddress(named);
    std::string file = safeDownloadName(address);
    ImageDownloader::SendHttpRequestdown(address, file);
    return file;
}

bool MoreManager::isReady() const {
    if (!listRead_ || static_cast<int>(games_.size()) < kMaxGames) {
        return false;
    }
    for (const std::string* file :
         {&pictures_.background, &pictures_.more, &pictures_.start, &pictures_.iconBack}) {
        if (file->empty() || !ImageDownloader::isDownloaded(*file)) {
            return false;
        }
    }
    if (!pictures_.close.empty() && !ImageDownloader::isDownloaded(pictures_.close)) {
        return false;
    }
    return std::ranges::all_of(
        games_, [](const MoreGame& game) { return ImageDownloader::isDownloaded(game.icon); });
}

bool MoreManager::isMoreViewOk() {
    if (!lotteryArmed_) {
        return isReady();
    }
    // Disarmed before the checks, so a call that comes too early uses up the draw and later calls
    // answer isReady alone.
    lotteryArmed_ = false;
    if (noLottery_ || !isReady()) {
        return false;
    }
    // Remainders below the rate win: at rate 10 these are 0 to 9 out of 100, and at 100 every draw
    // wins.
    return static_cast<int>(ztutils::rand() % 100) < rate_;
}

void MoreManager::getIconlist(std::vector<MoreGame>& icons, MorePictures& pictures) const {
    icons.clear();
    for (const MoreGame& game : games_) {
        // Installed games are filtered here and not in isReady, so the page may get fewer than
        // kMaxGames icons.
        if (!installed_.contains(game.package)) {
            icons.push_back(game);
        }
    }
    pictures = pictures_;
}

void MoreManager::addInstalledPackage(const std::string& package) {
    installed_.insert(package);
}

void connectPromotionPackage() {
    // The links look the manager up when called and hold no pointer to it, so closeInstance leaves
    // none dangling here.
    setPromotionLinks({.isMoreViewOk = [] { return MoreManager::getInstance()->isMoreViewOk(); },
                       .moreScene = [] { return MoreScene::scene(); }});
    host::NativeReceivers& receivers = host::nativeReceivers();
    // The host calls from its own threads; the list is the engine thread's.
    receivers.moreSet.set([](const host::MoreSetArgs& texts) {
        // The texts are copied into the inner function because it may run after the host's call
        // has ended.
        engine2d::Director::getInstance()->runOnMainThread([texts] {
            MoreManager::getInstance()->requestList(
                {texts[0], texts[1], texts[2], texts[3], texts[4]});
        });
    });
    receivers.installPackage.set([](const std::string& package) {
        engine2d::Director::getInstance()->runOnMainThread(
            [package] { MoreManager::getInstance()->addInstalledPackage(package); });
    });
}

void disconnectPromotionPackage() {
    host::NativeReceivers& receivers = host::nativeReceivers();
    receivers.moreSet.clear();
    receivers.installPackage.clear();
    setPromotionLinks({});
}

}  // namespace gridora
