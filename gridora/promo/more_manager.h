#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine2d/base/Ref.h"
#include "gridora/host/native_entry.h"

namespace gridora {

// One game of the more-games page: its icon (a file kept in the writable folder) and its store
// package.
struct MoreGame {
    std::string icon;
    std::string package;
};

// The page's own pictures, kept in the writable folder; `close` is empty when the list names
// none.
struct MorePictures {
    std::string background;
    std::string more;
    std::string start;
    std::string close;
    std::string iconBack;
};

// The more-games list from the maker's content server and the rules of when its page is shown.
// The host starts a fetch (NativeMoreSet); the list is read, its pictures are downloaded into the
// writable folder, and once a full page of games and every picture are there the list is ready.
// The first question after a fetch draws the lottery: the page shows at the list's rate.
class MoreManager : public engine2d::Ref {
public:
    static constexpr int kMaxGames = 12;
    static constexpr int kDefaultRate = 10;
    // Where the list is asked for when the host names no address: below the content server.
    static constexpr std::string_view kListPath = "/more/list.json";
    static constexpr std::string_view kDefaultContentServer = "https://content.zentorgames.com";

    // What the host's NativeMoreSet hands in: the platform's package key ("AOS_PACKAGE" or
    // "iOS_APPID"), the picture format ("webp" or other), the list's address (empty: the content
    // server's), this game's package (empty: its store identifier) and the device country (empty:
    // the country the promotion package stored).
    struct Request {
        std::string platformKey;
        std::string pictureFormat;
        std::string listAddress;
        std::string ownPackage;
        std::string country;
    };

    static MoreManager* getInstance();
    static void closeInstance();

    // A new list is fetched; the lottery is armed again.
    void requestList(Request request);
    // Whether the more-games page may be shown now. The first call after a request draws the
    // lottery: false while the list is not ready or the list turns the lottery off for this
    // game, else true at the list's rate. Later calls answer whether the list is ready.
    bool isMoreViewOk();
    // The games of the page (installed ones left out) and its pictures.
    void getIconlist(std::vector<MoreGame>& icons, MorePictures& pictures) const;
    void addInstalledPackage(const std::string& package);

    // A whole page of games and every picture of it are in the writable folder.
    bool isReady() const;
    // The list asked for last has arrived and been read (its pictures may still be on the way).
    bool isListRead() const { return listRead_; }
    int getRate() const { return rate_; }
    bool isNoLottery() const { return noLottery_; }
    std::size_t gameCount() const { return games_.size(); }

    // The content server, a setting that starts at kDefaultContentServer.
    static void setContentServer(std::string address);
    static std::string contentServer();

    // The list read from a JSON text: false, with nothing kept, when it is not a list object.
    // Games after the twelfth, games of other countries, this game itself and entries without a
    // package or a safe picture name are left out; "RATE" is clamped to 0..100.
    bool readList(std::string_view text);

private:
    MoreManager() = default;

    void onListArrived(uint64_t generation, const std::string& body);
    // The address of a picture named in the list, and the file it is kept under (empty when the
    // name is not safe).
    std::string pictureAddress(const std::string& named) const;
    std::string fetchPicture(const std::string& named);
    void clearList();

    Request request_;
    uint64_t generation_ = 0;
    std::vector<MoreGame> games_;
    MorePictures pictures_;
    int rate_ = kDefaultRate;
    bool listRead_ = false;
    bool lotteryArmed_ = false;
    bool noLottery_ = false;
    std::set<std::string> installed_;
};

// Hands the menus the more-games page and connects the host's more-games entry points; launch
// calls it once, and disconnectPromotionPackage before the package is released.
void connectPromotionPackage();
void disconnectPromotionPackage();

}  // namespace gridora
