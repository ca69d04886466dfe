// The promotion package in the game's flow: the more-games page after the logo, from a list
// served over loopback HTTP, and the title's queued promotion popups, from the settings store
// and pictures in the writable folder.

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gridora/host/native_entry.h"
#include "gridora/promo/more_manager.h"
#include "gridora/promo/more_scene.h"
#include "gridora/ui/image_downloader.h"
#include "gridora/util/json_text.h"
#include "tests/e2e/start_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/loopback_http.h"

namespace gridora::e2e {
namespace {

using host::methods::kCrossGoMarketApp;
using host::methods::kCrossSendAnalytics;
using host::methods::kGoGoogleZentor;
using host::methods::kGoMarketApp;

// Runs the start of the game from logo to title and checks what comes in between or on top: the
// more-games page or the queued promotion popups. The page's list and pictures come from an HTTP
// server inside the test, while the popups are fed by settings entries and by picture files put
// where the downloader keeps its own. A test launches first, then fetches the list or fills the
// queue while the logo is still up, and only then advances past it, since that is when the choice
// is made. Results are read from the scene showing, from the popups in the node tree and from the
// calls recorded by the host.
constexpr const char* kSample = GRIDORA_SAMPLE_CONTENT_DIR "more/";

class PromotionFlowTest : public StartFixture {
protected:
    // The list is built anew for each request rather than here, so its links can use the address
    // that serving_ gives while the server runs.
    PromotionFlowTest() : serving_(server_) {
        server_.set_mount_point("/more", std::string(kSample));
        // The sample list with a rate that always draws the page.
        server_.Get("/always/list.json", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(alwaysList(), "application/json");
        });
    }

    void SetUp() override {
        StartFixture::SetUp();
        setDevice("en", "US");
    }

    // Takes the sample list, sets the rate to 100 and turns its relative picture names into full
    // addresses on this server. An entry "icon_01.png", for example, becomes the server's address
    // followed by "/more/icon_01.png", which the mounted sample folder answers.
    std::string alwaysList() const {
        Json::Value list;
        json::parse(filebytes::fileBytes(std::string(kSample) + "list.json"), list);
        list["RATE"] = 100;
        for (const char* key :
             {"BG_IMG_URL_COL", "MORE_IMG_URL", "START_IMG_URL", "X_IMG_URL", "ICONBACK_IMG_URL"}) {
            list[key] = serving_.url("http", "/more/" + list[key].asString());
        }
        // Taken by reference, so that the new address is written into the list itself and not into
        // a copy.
        for (Json::Value& game : list["GAMES"]) {
            game["IMG_URL"] = serving_.url("http", "/more/" + game["IMG_URL"].asString());
        }
        return json::styled(list);
    }

    // As the host does at start: a new list asked for, here until it is ready.
    void fetchList() {
        host::nativeMoreSet(
            {"AOS_PACKAGE", "png", serving_.url("http", "/always/list.json"), "", ""});
        // A failure here ends only fetchList; the calling test goes on and fails at its own
        // checks.
        ASSERT_TRUE(
            loopback::frameUntil(*driver_, [] { return MoreManager::getInstance()->isReady(); }));
    }

    MoreScene* moreScene() const { return runningLayer<MoreScene>(*driver_); }

    // A kept picture for the promotion queue, made from a sample file (or from these bytes).
    static void keep(const std::string& name, const std::string& sample) {
        // The path comes from the downloader itself, so the promotion code finds the file as if it
        // had been downloaded under that name.
        const std::filesystem::path path = ImageDownloader::downloadedFilePath(name);
        std::filesystem::create_directories(path.parent_path());
        std::filesystem::copy_file(std::string(kSample) + sample, path,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    static void keepBytes(const std::string& name, const std::string& bytes) {
        const std::filesystem::path path = ImageDownloader::downloadedFilePath(name);
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the file is complete on
        // return. Empty bytes still create a file, which is what sets the "empty file" case apart
        // from "missing".
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Entries are stored under numbered keys from 0, so two of them fill CDN_CROSS_URL0 and
    // CDN_CROSS_URL1 with their packages beside them. Count, index and switch are set apart from
    // the entries, which lets a test damage them afterwards. Keys left by a longer earlier queue
    // are not removed.
    static void queue(const std::vector<std::pair<std::string, std::string>>& entries,
                      int index = 0) {
        CrossManager& cross = *CrossManager::getInstance();
        for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
            settings().setStringForKey("CDN_CROSS_URL" + std::to_string(i),
                                       entries[static_cast<std::size_t>(i)].first);
            settings().setStringForKey("CDN_CROSS_PACKAGE" + std::to_string(i),
                                       entries[static_cast<std::size_t>(i)].second);
        }
        cross.setCrossCnt(static_cast<int>(entries.size()));
        cross.setCrossIndex(index);
        cross.setCrossOn(true);
    }

    // The promotion popup in front of the title: the name of its picture, or empty.
    std::string promotionShown() const {
        // A popup may still be in the tree after it has closed, so closed ones are skipped, and a
        // promotion is told from other popups by its close button.
        for (engine2d::Node* popup : driver_->findAll([](const engine2d::Node& node) {
                 return dynamic_cast<const PopLayer*>(&node) != nullptr;
             })) {
            auto* pop = dynamic_cast<PopLayer*>(popup);
            if (!pop->isClosed() && descendant(pop, "common/cross_close.png") != nullptr) {
                for (const auto& child : pop->getPanel()->getChildren()) {
                    // Both the picture and the close button can be touched, so the button is ruled
                    // out by name. What remains is the picture, whose node name is its file name.
                    if (child->getName() != "common/cross_close.png" &&
                        dynamic_cast<TouchSprite*>(child.get()) != nullptr) {
                        return child->getName();
                    }
                }
            }
        }
        return {};
    }
    void tapPromotion(const std::string& button) {
        for (engine2d::Node* popup : driver_->findAll([](const engine2d::Node& node) {
                 auto* pop = dynamic_cast<const PopLayer*>(&node);
                 return pop != nullptr && !pop->isClosed();
             })) {
            // Only the first open popup that holds the node is tapped, at the node's origin in
            // world coordinates. The frame after it gives the tap time to act before the caller
            // looks.
            if (engine2d::Node* found = descendant(popup, button)) {
                tap(found->convertToWorldSpaceAR(engine2d::Vec2()));
                driver_->frame();
                return;
            }
        }
        ADD_FAILURE() << "no popup with " << button;
    }
    // Joins each report's event name and the package of its first parameter, in the order sent, as
    // in "show_noti_cross com.example.a". Comparing the whole list thus checks the order and that
    // nothing extra was reported.
    std::vector<std::string> analytics() const {
        std::vector<std::string> names;
        for (const host::RecordedCall& call : host_->callsOf(kCrossSendAnalytics)) {
            Json::Value report;
            json::parse(std::get<std::string>(call.args.at(1)), report);
            names.push_back(std::get<std::string>(call.args.at(0)) + " " +
                            report["params"][0]["package"].asString());
        }
        return names;
    }

    // Declared before serving_, which is built from it: members are constructed in this order and
    // destroyed in reverse, so the server outlives its user.
    httplib::Server server_;
    loopback::Serving serving_;
};

TEST_F(PromotionFlowTest, MoreGamesPageFollowsTheLogoOnceTheListIsReadyButNeverOnTheFirstStart) {
    ASSERT_TRUE(launch());
    fetchList();
    driver_->advance(kPastLogo);
    // The list is ready and its rate always draws the page, so only the first start can be the
    // reason for the title here.
    EXPECT_NE(title(), nullptr) << "the first start always goes to the title";

    ASSERT_TRUE(relaunch());
    fetchList();
    // Filled although the page is expected, to show that the page takes the queue's place rather
    // than delaying it.
    queue({{"promo_a.png", "com.example.a"}});
    // Stops just after the logo gives way, while the change of scene is still running; the further
    // 0.6 s below lets it finish. The queue must be off already at this point.
    driver_->advance(3.05F);
    EXPECT_NE(moreScene(), nullptr) << "drawn at rate 100";
    EXPECT_FALSE(CrossManager::getInstance()->getCrossOn()) << "no promotion popups after it";
    driver_->advance(0.6F);
    ASSERT_NE(moreScene(), nullptr);
    ASSERT_EQ(moreScene()->games().size(), 12U);

    const MoreGame& third = moreScene()->games()[2];
    // Positions count from 0, so 2 is the third icon and has to match games()[2].
    tap(MoreScene::iconPosition(2));
    const auto stores = host_->callsOf(kCrossGoMarketApp);
    ASSERT_EQ(stores.size(), 1U);
    EXPECT_EQ(std::get<int32_t>(stores[0].args.at(0)), 4);
    EXPECT_EQ(std::get<std::string>(stores[0].args.at(1)), third.package);
    tapIn(moreScene(), "more.png");
    EXPECT_EQ(host_->callsOf(kGoGoogleZentor).size(), 1U);
    tapIn(moreScene(), "start.png");
    afterFade();
    ASSERT_NE(title(), nullptr);
    EXPECT_TRUE(promotionShown().empty()) << "the queue went with the more-games page";

    // From the title the page opens whenever the list is ready.
    tap({40, 30});
    afterFade();
    ASSERT_NE(moreScene(), nullptr);
    driver_->backKey();
    afterFade();
    EXPECT_NE(title(), nullptr);
}

TEST_F(PromotionFlowTest, InvitationFoundAtSignInKeepsTheLogoOnItsWayToTheTitle) {
    // A play count above zero makes this a later start, so the title cannot be put down to the
    // first-start rule.
    settings().setIntegerForKey("plcnt", 5);
    ASSERT_TRUE(launch());
    fetchList();
    // Set after the list is ready and before the logo ends. With a rate of 100 the page would
    // otherwise come next, so reaching the title shows that the invitation goes first.
    app().invitedAtLogin = true;
    driver_->advance(kPastLogo);
    EXPECT_NE(title(), nullptr);
}

// The parameter names what is wrong with the second of three pictures; the test body turns it into
// a file, or into none.
class BrokenPromotionPicture : public PromotionFlowTest,
                               public ::testing::WithParamInterface<const char*> {};

TEST_P(BrokenPromotionPicture, QueueOfThreeWithOnePictureMissingShowsTwoPopupsInOrder) {
    settings().setIntegerForKey("plcnt", 1);
    keep("promo_a.png", "icon_01.png");
    keep("promo_c.png", "bg_col.png");
    // Held as a string so that the comparisons below look at the text and not at pointers.
    // "missing" matches neither branch, and promo_b.png is then never written.
    const std::string kind = GetParam();
    if (kind == "not a picture") {
        keepBytes("promo_b.png", "this is no picture");
    } else if (kind == "empty file") {
        keepBytes("promo_b.png", "");
    }
    ASSERT_TRUE(launch());
    // Pictures are looked up by the last part of the address without its query, so
    // "promo_c.png?v=2" finds the kept promo_c.png.
    queue({{"https://cdn.example/cross/promo_a.png", "com.example.a"},
           {"https://cdn.example/cross/promo_b.png", "com.example.b"},
           {"https://cdn.example/cross/promo_c.png?v=2", "com.example.c"}});
    driver_->advance(kPastLogo);
    ASSERT_NE(title(), nullptr);
    EXPECT_EQ(promotionShown(), "promo_a.png");
    // One report so far, though three entries are queued: an entry is reported when its popup
    // shows, not when it is queued.
    EXPECT_EQ(analytics(), std::vector<std::string>{"show_noti_cross com.example.a"});

    tapPromotion("promo_a.png");
    const auto stores = host_->callsOf(kGoMarketApp);
    ASSERT_EQ(stores.size(), 1U);
    EXPECT_EQ(std::get<std::string>(stores[0].args.at(1)), "com.example.a");
    driver_->advance(0.1F);
    EXPECT_EQ(promotionShown(), "promo_c.png") << "the broken one is passed over";
    const std::vector<std::string> reported{"show_noti_cross com.example.a",
                                            "click_noti_cross com.example.a",
                                            "show_noti_cross com.example.c"};
    // The second package is absent altogether, so an entry whose picture cannot be used leaves no
    // report behind either.
    EXPECT_EQ(analytics(), reported);

    tapPromotion("common/cross_close.png");
    driver_->advance(0.1F);
    EXPECT_TRUE(promotionShown().empty());
    EXPECT_FALSE(CrossManager::getInstance()->getCrossOn());
    EXPECT_TRUE(title()->isTouchEnabled());

    // Each entry is offered once.
    ASSERT_TRUE(relaunch());
    // Nothing is queued again after the relaunch, so this start sees only what the finished queue
    // left in the settings.
    driver_->advance(kPastLogo);
    EXPECT_TRUE(promotionShown().empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, BrokenPromotionPicture,
                         ::testing::Values("missing", "not a picture", "empty file"));

TEST_F(PromotionFlowTest, DamagedQueueIsWalkedWithinItsBoundsAndEndsSwitchedOff) {
    struct Case {
        int count;
        int index;
        const char* shown;
    };
    // Only entry 0 exists. A negative index starts there, a negative count offers nothing, and an
    // index past the end finds nothing. With a count of 1 << 30, index 0 still shows the entry,
    // while index 1 meets only entries that were never stored.
    const Case cases[] = {{2, -9, "promo_a.png"},
                          {-4, 0, ""},
                          {2, 1 << 30, ""},
                          {1 << 30, 0, "promo_a.png"},
                          {1 << 30, 1, ""}};
    keep("promo_a.png", "icon_01.png");
    settings().setIntegerForKey("plcnt", 3);
    for (const Case& c : cases) {
        ASSERT_TRUE(relaunch());
        queue({{"promo_a.png", "com.example.a"}});
        // Has to follow queue(), which writes a valid count of 1 and an index of 0 that would
        // otherwise replace the damaged values.
        CrossManager::getInstance()->setCrossCnt(c.count);
        CrossManager::getInstance()->setCrossIndex(c.index);
        driver_->advance(kPastLogo);
        ASSERT_NE(title(), nullptr);
        EXPECT_EQ(promotionShown(), c.shown) << c.count << " " << c.index;
        // An open popup holds the queue at its entry, so it is closed first; only then can the
        // switch be expected off in all five cases.
        if (!promotionShown().empty()) {
            tapPromotion("common/cross_close.png");
        }
        EXPECT_FALSE(CrossManager::getInstance()->getCrossOn()) << c.count << " " << c.index;
        // Bounds the walk as well as the stored value: a count of 1 << 30 must not lead through a
        // billion entries.
        EXPECT_LE(CrossManager::getInstance()->getCrossIndex(), CrossManager::kMaxEntries);
    }
}

TEST_F(PromotionFlowTest, FirstStartShowsNoPromotionAndClearsTheQueue) {
    // The picture is in place and the play count is left unset, so a missing file cannot be what
    // keeps the popup away.
    keep("promo_a.png", "icon_01.png");
    ASSERT_TRUE(launch());
    queue({{"promo_a.png", "com.example.a"}});
    driver_->advance(kPastLogo);
    ASSERT_NE(title(), nullptr);
    EXPECT_TRUE(promotionShown().empty());
    // Goes further than the switch: with the count at 0, the entries cannot turn up at the second
    // start either.
    EXPECT_EQ(CrossManager::getInstance()->getCrossCnt(), 0);
}

}  // namespace
}  // namespace gridora::e2e
