// The more-games list over real HTTP: a loopback server serving the development content folder
// (and lists made in the test), the pictures downloaded into a fresh writable folder.

#include "gridora/promo/more_manager.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/value.h>

#include <string>
#include <vector>

#include "gridora/host/native_entry.h"
#include "gridora/menus/cross_manager.h"
#include "gridora/testing/test_world.h"
#include "gridora/ui/image_downloader.h"
#include "gridora/util/json_text.h"
#include "tests/support/loopback_http.h"

namespace gridora {
namespace {

class MoreManagerTest : public ::testing::Test {
protected:
    MoreManagerTest() : serving_(server_) {
        server_.set_mount_point("/more", GRIDORA_SAMPLE_CONTENT_DIR "more");
        server_.Get("/made/list.json", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(madeList_, "application/json");
        });
    }
    ~MoreManagerTest() override { MoreManager::closeInstance(); }

    MoreManager& more() const { return *MoreManager::getInstance(); }
    std::string address(const std::string& path) const { return serving_.url("http", path); }

    // A list of `games` games, each with an icon, over the sample pictures by their addresses.
    Json::Value listOf(int games) const {
        Json::Value list(Json::objectValue);
        list["BG_IMG_URL_COL"] = address("/more/bg_col.png");
        list["MORE_IMG_URL"] = address("/more/more.png");
        list["START_IMG_URL"] = address("/more/start.png");
        list["ICONBACK_IMG_URL"] = address("/more/iconback.png");
        for (int i = 0; i < games; ++i) {
            Json::Value game(Json::objectValue);
            game["IMG_URL"] = address("/more/icon_" + std::string(i % 15 < 9 ? "0" : "") +
                                      std::to_string(i % 15 + 1) + ".png");
            game["AOS_PACKAGE"] = "com.example.game" + std::to_string(i);
            list["GAMES"].append(game);
        }
        return list;
    }

    // A fetch of the sample list, as the desktop host asks for it, until it is ready.
    bool fetchSample(const std::string& format = "png", const std::string& country = "US") {
        more().requestList({"AOS_PACKAGE", format, address("/more/list.json"), "", country});
        return loopback::frameUntil(world_.driver(), [this] { return more().isReady(); });
    }
    // A made list fetched until it has been read and every download has finished.
    void fetchMade(const Json::Value& list) {
        madeList_ = json::styled(list);
        more().requestList({"AOS_PACKAGE", "png", address("/made/list.json"), "", "US"});
        ASSERT_TRUE(loopback::frameUntil(world_.driver(), [this] {
            return more().isListRead() && ImageDownloader::runningCount() == 0;
        }));
    }

    testing::TestWorld world_{{.manager = true}};
    httplib::Server server_;
    loopback::Serving serving_;
    std::string madeList_;
};

TEST_F(MoreManagerTest, SampleListGivesAFullPageWithItsPicturesKept) {
    ASSERT_TRUE(fetchSample());
    std::vector<MoreGame> games;
    MorePictures pictures;
    more().getIconlist(games, pictures);
    ASSERT_EQ(games.size(), 12U) << "fifteen listed, this game and a Japanese one left out";
    for (const MoreGame& game : games) {
        EXPECT_NE(game.package, "com.zentor.grd_gg");
        EXPECT_NE(game.package, "com.zentor.sample05") << "offered in Japan only";
        EXPECT_TRUE(ImageDownloader::isDownloaded(game.icon)) << game.icon;
    }
    EXPECT_EQ(games.front().package, "com.zentor.sample01");
    EXPECT_EQ(games.back().package, "com.zentor.sample14") << "the fifteenth is past the page";
    EXPECT_EQ(pictures.background, "bg_col.png");
    EXPECT_EQ(pictures.close, "close.png");
    EXPECT_NE(ImageNotificationCenter::getSpriteFromWriteablePath(pictures.start), nullptr);
    EXPECT_EQ(more().getRate(), 30);

    // Installed games stay off the page.
    more().addInstalledPackage("com.zentor.sample03");
    more().getIconlist(games, pictures);
    EXPECT_EQ(games.size(), 11U);
}

TEST_F(MoreManagerTest, CountryAndPictureFormatPickWhatIsFetched) {
    ASSERT_TRUE(fetchSample("webp", "jp"));
    std::vector<MoreGame> games;
    MorePictures pictures;
    more().getIconlist(games, pictures);
    ASSERT_EQ(games.size(), 12U);
    EXPECT_EQ(games[3].package, "com.zentor.sample05") << "shown in Japan";
    EXPECT_EQ(pictures.background, "bg_col.webp");
    EXPECT_EQ(games[0].icon, "icon_01.webp");
}

TEST_F(MoreManagerTest, LotteryIsDrawnOnceAfterEachFetch) {
    // Asked before the list is there: the draw is used up and says no.
    more().requestList({"AOS_PACKAGE", "png", address("/more/list.json"), "", "US"});
    EXPECT_FALSE(more().isMoreViewOk());
    ASSERT_TRUE(loopback::frameUntil(world_.driver(), [this] { return more().isReady(); }));
    EXPECT_TRUE(more().isMoreViewOk()) << "later questions ask whether the list is ready";

    Json::Value always = listOf(12);
    always["RATE"] = 250;  // clamped to 100
    fetchMade(always);
    EXPECT_EQ(more().getRate(), 100);
    EXPECT_TRUE(more().isMoreViewOk());

    Json::Value never = listOf(12);
    never["RATE"] = -40;
    fetchMade(never);
    EXPECT_EQ(more().getRate(), 0);
    EXPECT_FALSE(more().isMoreViewOk()) << "the draw at rate 0";
    EXPECT_TRUE(more().isMoreViewOk()) << "the title's buttons still open the page";

    Json::Value denied = listOf(12);
    denied["RATE"] = 100;
    denied["DENY_APPID"].append("com.zentor.grd_gg");
    fetchMade(denied);
    EXPECT_TRUE(more().isNoLottery());
    EXPECT_FALSE(more().isMoreViewOk()) << "this game draws no lottery";
}

TEST_F(MoreManagerTest, ListsThatCannotFillAPageOrNameUnsafePicturesAreNeverReady) {
    struct Case {
        const char* what;
        Json::Value list;
        std::size_t games;
        bool ready;
    };
    Json::Value eleven = listOf(11);
    Json::Value unsafeIcon = listOf(12);
    unsafeIcon["GAMES"][0]["IMG_URL"] = address("/more/..");
    Json::Value unsafeBackground = listOf(12);
    unsafeBackground["BG_IMG_URL_COL"] = address("/more/kdownlist.lst");
    Json::Value noPackage = listOf(12);
    noPackage["GAMES"][5].removeMember("AOS_PACKAGE");
    Json::Value fallbackPackage = listOf(12);
    fallbackPackage["GAMES"][5].removeMember("AOS_PACKAGE");
    fallbackPackage["GAMES"][5]["PACKAGE"] = "com.example.other";
    const Case cases[] = {{"eleven games", eleven, 11, false},
                          {"an unsafe icon name", unsafeIcon, 11, false},
                          {"an unsafe background name", unsafeBackground, 12, false},
                          {"a game without a package", noPackage, 11, false},
                          {"a package under PACKAGE", fallbackPackage, 12, true}};
    for (const Case& c : cases) {
        fetchMade(c.list);
        EXPECT_EQ(more().gameCount(), c.games) << c.what;
        EXPECT_EQ(more().isReady(), c.ready) << c.what;
    }
    EXPECT_FALSE(more().readList("not json"));
    EXPECT_FALSE(more().readList("[1, 2]"));
    EXPECT_FALSE(more().isReady());
}

TEST_F(MoreManagerTest, HostEntryStartsAFetchOnTheEngineThread) {
    connectPromotionPackage();
    std::thread hostThread([this] {
        host::nativeMoreSet({"AOS_PACKAGE", "png", address("/more/list.json"), "", "US"});
        host::nativeInstallPackage("com.zentor.sample01");
    });
    hostThread.join();
    EXPECT_EQ(more().gameCount(), 0U) << "nothing happens off the engine thread";
    ASSERT_TRUE(loopback::frameUntil(world_.driver(), [this] { return more().isReady(); }));
    std::vector<MoreGame> games;
    MorePictures pictures;
    more().getIconlist(games, pictures);
    EXPECT_EQ(games.size(), 11U);
    disconnectPromotionPackage();
}

}  // namespace
}  // namespace gridora
