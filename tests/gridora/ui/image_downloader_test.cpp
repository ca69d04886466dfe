/*
 * Runs picture downloads against a loopback HTTP server and checks what they leave behind: the
 * sprite on the target node, the file in the download folder, the manager's list and the number of
 * requests served. A test starts a download, lets frames run until none is running, then looks at
 * those results. One picture is held back by a gate that the test opens, so that it can act while
 * a download is under way. The last test needs none of this and checks addresses against the file
 * names they may give.
 */
#include "gridora/ui/image_downloader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>

#include "engine2d/media/Texture.h"
#include "engine2d/platform/HttpClient.h"
#include "engine2d/platform/UserDefault.h"
#include "engine2d/scene/Node.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/scene/Sprite.h"
#include "gridora/testing/test_world.h"
#include "tests/support/file_bytes.h"
#include "tests/support/loopback_http.h"

namespace gridora {
namespace {

using engine2d::Node;
using engine2d::RefPtr;
using engine2d::Sprite;
using filebytes::fileBytes;
using filebytes::pngBytes;

// A world with a manager (whose list of kept pictures is real), a loopback picture server and a
// running scene to hang targets on.
class ImageDownloaderTest : public ::testing::Test {
protected:
    ImageDownloaderTest() : serving(server) {
        world.startManager();
        scene = engine2d::Scene::create();
        world.driver().runWithScene(scene.get());
        small = pngBytes(world.root(), 20, 10);
        square = pngBytes(world.root(), 30, 30);
        // The handler runs on the server's threads while the test thread runs frames, so the
        // request count is atomic and the gate is guarded by a mutex. The captured group is the
        // path without its leading slash, so url("small.png") arrives here as small.png.
        server.Get("/(.*)", [this](const httplib::Request& request, httplib::Response& response) {
            ++hits;
            const std::string path = request.matches[1];
            if (path == "small.png" || path == "late.png") {
                if (path == "late.png") {
                    std::unique_lock lock(gateMutex);
                    gateOpened.wait(lock, [this] { return gateOpen; });
                }
                response.set_content(small, "image/png");
            } else if (path == "square.png") {
                response.set_content(square, "image/png");
            } else if (path == "page.png") {
                response.set_content("<html><body>Not found</body></html>", "text/html");
            } else if (path == "cut.png") {
                // Half the bytes, sent as a complete answer with an image type: neither the status
                // nor the content type gives it away, only the bytes do.
                response.set_content(small.substr(0, small.size() / 2), "image/png");
            } else {
                response.status = 404;
            }
        });
    }
    ~ImageDownloaderTest() override {
        // A test that stops at a failed assertion may leave a handler waiting at the gate, and
        // that handler must be let go before the server can finish.
        openGate();
        scene = nullptr;
        // Its kept-alive connections would hold the server's stop until they time out.
        engine2d::HttpClient::destroyInstance();
    }

    std::string url(const std::string& name) const { return serving.url("http", "/" + name); }
    // A node as the title's notice rectangle is: a content size, a parent on the scene.
    Node* target(float width = 418, float height = 569) {
        Node* node = Node::create();
        node->setContentSize(engine2d::Size(width, height));
        scene->addChild(node);
        return node;
    }
    bool finish() {
        return loopback::frameUntil(world.driver(),
                                    [] { return ImageDownloader::runningCount() == 0; });
    }
    void openGate() {
        {
            // Setting the flag under the mutex keeps a handler from missing the wake-up between
            // its check and its sleep. The lock ends before the notify, so the woken handler can
            // take it.
            std::lock_guard lock(gateMutex);
            gateOpen = true;
        }
        gateOpened.notify_all();
    }
    static std::vector<Sprite*> pictures(const Node* node) {
        std::vector<Sprite*> found;
        for (const RefPtr<Node>& child : node->getChildren()) {
            if (auto* sprite = dynamic_cast<Sprite*>(child.get())) {
                found.push_back(sprite);
            }
        }
        return found;
    }
    std::filesystem::path kept(const std::string& name) const {
        return world.writable() / std::string(kDownloadFolder) / name;
    }
    // The names in the manager's list, read as the manager reads them at the end.
    std::string listedNames() const {
        std::string list = fileBytes(world.writable() / std::string(kDownloadListFileName));
        // The list is stored masked; this turns it in place into plain text, in which a name
        // carries its folder and ends with a comma.
        maskBytes(list);
        return list;
    }

    testing::TestWorld world;
    // What the server's handlers use outlives the server, which stops before them.
    std::string small;
    std::string square;
    std::atomic<int> hits{0};
    std::mutex gateMutex;
    std::condition_variable gateOpened;
    bool gateOpen = false;
    httplib::Server server;
    loopback::Serving serving;
    RefPtr<engine2d::Scene> scene;
};

TEST_F(ImageDownloaderTest, PictureIsScaledIntoItsNodeKeptApartAndDeletedAtTheEnd) {
    Node* node = target();
    ImageDownloader* downloader =
        ImageDownloader::SendHttpRequest(url("small.png"), node, "small.png");
    ASSERT_NE(downloader, nullptr);
    const std::string key = downloader->getObserverKey();
    EXPECT_EQ(key, "0");
    ASSERT_TRUE(finish());

    const std::vector<Sprite*> placed = pictures(node);
    ASSERT_EQ(placed.size(), 1u);
    // The 20 by 10 picture is stretched to the 418 by 569 node on each axis separately, giving
    // 20.9 across and 56.9 up, so its proportions are not kept.
    EXPECT_FLOAT_EQ(placed[0]->getScaleX(), 418.0F / 20);
    EXPECT_FLOAT_EQ(placed[0]->getScaleY(), 569.0F / 10);
    EXPECT_EQ(placed[0]->getAnchorPoint(), engine2d::Vec2(0, 0));
    EXPECT_EQ(node->getChildrenCount(), 1u) << "nothing of the download stays on the node";
    EXPECT_FALSE(ImageNotificationCenter::getInstance()->hasObserver(key));
    EXPECT_EQ(fileBytes(kept("small.png")), small);
    EXPECT_FALSE(std::filesystem::exists(world.writable() / "small.png"));
    EXPECT_EQ(listedNames(), std::string(kDownloadFolder) + "small.png,");

    // Already there: placed at once, no request.
    Node* again = target(-1, -1);
    // The width given, 40, over the picture's 20 gives scale 2. The height is -1 both here and on
    // the node, so there is nothing to scale to and that axis stays at 1. The numbers after the
    // flag come back as position and anchor.
    EXPECT_EQ(ImageDownloader::SendHttpRequest(url("small.png"), again, "small.png", 40, -1, true,
                                               5, 6, 0.5F, 1),
              nullptr);
    ASSERT_EQ(pictures(again).size(), 1u);
    EXPECT_FLOAT_EQ(pictures(again)[0]->getScaleX(), 2);
    EXPECT_FLOAT_EQ(pictures(again)[0]->getScaleY(), 1);
    EXPECT_EQ(pictures(again)[0]->getPosition(), engine2d::Vec2(5, 6));
    EXPECT_EQ(pictures(again)[0]->getAnchorPoint(), engine2d::Vec2(0.5F, 1));
    EXPECT_EQ(hits, 1);

    scene = nullptr;
    world.stopManager();
    EXPECT_FALSE(std::filesystem::exists(kept("small.png")));
}

// The first download is held at the gate while the second completes, so a mix-up of nodes would
// show; the widths 20 and 30 tell the two pictures apart.
TEST_F(ImageDownloaderTest, DownloadsFinishingInReverseOrderLandEachInItsOwnNode) {
    Node* first = target();
    Node* second = target();
    ImageDownloader* late = ImageDownloader::SendHttpRequest(url("late.png"), first, "late.png");
    ImageDownloader* early =
        ImageDownloader::SendHttpRequest(url("square.png"), second, "square.png");
    ASSERT_NE(late, nullptr);
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(late->getObserverKey(), "0");
    EXPECT_EQ(early->getObserverKey(), "1");

    // Not finish(), which would wait for the held download as well and could not succeed before
    // the gate opens.
    ASSERT_TRUE(loopback::frameUntil(world.driver(), [&] { return !pictures(second).empty(); }));
    EXPECT_EQ(ImageDownloader::runningCount(), 1u) << "the finished one left, not the first";
    EXPECT_TRUE(pictures(first).empty());
    openGate();
    ASSERT_TRUE(finish());

    ASSERT_EQ(pictures(first).size(), 1u);
    ASSERT_EQ(pictures(second).size(), 1u);
    EXPECT_EQ(pictures(first)[0]->getTexture()->getPixelsWide(), 20);
    EXPECT_EQ(pictures(second)[0]->getTexture()->getPixelsWide(), 30);
}

// A notice popup closed while its picture is on the way: the node is destroyed, the picture is
// kept and placed nowhere. Run under the asan preset, a placement into the freed node fails.
TEST_F(ImageDownloaderTest, NodeDestroyedBeforeItsPictureArrivesReceivesNothing) {
    Node* doomed = target();
    ImageDownloader* downloader =
        ImageDownloader::SendHttpRequest(url("late.png"), doomed, "late.png");
    ASSERT_NE(downloader, nullptr);
    const std::string key = downloader->getObserverKey();
    doomed->removeFromParent();
    world.driver().frame();  // the autorelease pool lets it go
    EXPECT_EQ(downloader->getTarget(), nullptr);

    openGate();
    ASSERT_TRUE(finish());
    EXPECT_TRUE(std::filesystem::exists(kept("late.png")));
    EXPECT_FALSE(ImageNotificationCenter::getInstance()->hasObserver(key));

    // A detached download keeps its file too and places nothing.
    Node* kept = target();
    ImageDownloader* detached =
        ImageDownloader::SendHttpRequest(url("square.png"), kept, "square.png");
    // Detaching leaves the node alive but cuts the download off from it; the child count is
    // checked straight away, without a frame in between.
    ImageDownloader::setNowArrayNoAvailableObject(detached);
    EXPECT_EQ(kept->getChildrenCount(), 0u);
    ASSERT_TRUE(finish());
    EXPECT_TRUE(pictures(kept).empty());
    EXPECT_TRUE(std::filesystem::exists(this->kept("square.png")));
}

// An error page, a cut-off picture or a failed answer leaves no file, so the next start asks
// again instead of finding a broken picture "already downloaded".
TEST_F(ImageDownloaderTest, WhatIsNotAPictureIsNeitherKeptNorPlaced) {
    for (const char* name : {"page.png", "cut.png", "missing.png"}) {
        SCOPED_TRACE(name);
        Node* node = target();
        ImageDownloader* downloader = ImageDownloader::SendHttpRequest(url(name), node, name);
        ASSERT_NE(downloader, nullptr);
        const std::string key = downloader->getObserverKey();
        ASSERT_TRUE(finish());
        EXPECT_EQ(node->getChildrenCount(), 0u);
        EXPECT_FALSE(ImageDownloader::isDownloaded(name));
        EXPECT_FALSE(ImageNotificationCenter::getInstance()->hasObserver(key));
        // A null result would mean that the file counts as present, so a new request shows that
        // nothing of the failed one was kept. This one has no node and fails in the same way, so
        // the checks after the loop cover both kinds of download.
        EXPECT_NE(ImageDownloader::SendHttpRequestdown(url(name), name), nullptr) << "asked again";
        ASSERT_TRUE(finish());
    }
    // Six failed requests lie behind this check, three names times two. The folder itself must
    // exist, since is_empty throws on a missing path.
    EXPECT_TRUE(std::filesystem::is_empty(world.writable() / std::string(kDownloadFolder)));
    EXPECT_FALSE(std::filesystem::exists(world.writable() / std::string(kDownloadListFileName)));
}

// A download without a node writes to the same folder but makes no entry in the manager's list, so
// its name is not there to be read at the end.
TEST_F(ImageDownloaderTest, PlainDownloadKeepsItsFileUnlistedAndIsNotRepeated) {
    ASSERT_NE(ImageDownloader::SendHttpRequestdown(url("square.png"), "square.png"), nullptr);
    ASSERT_TRUE(finish());
    EXPECT_EQ(fileBytes(kept("square.png")), square);
    EXPECT_FALSE(std::filesystem::exists(world.writable() / std::string(kDownloadListFileName)));
    EXPECT_EQ(ImageDownloader::SendHttpRequestdown(url("square.png"), "square.png"), nullptr);
    EXPECT_EQ(hits, 1);
    EXPECT_NE(ImageNotificationCenter::getSpriteFromWriteablePath("square.png"), nullptr);
}

TEST_F(ImageDownloaderTest, RefusedNamesAndAddressesRequestNothing) {
    Node* node = target();
    EXPECT_EQ(ImageDownloader::SendHttpRequest("", node, "a.png"), nullptr);
    // An empty name, a step up, a subfolder, one of the library's own files, and a comma, which
    // separates the names in the list and would split this one in two.
    for (const char* name : {"", "../a.png", "sub/a.png", "ztgames.sav", "a,b.png"}) {
        EXPECT_EQ(ImageDownloader::SendHttpRequest(url("small.png"), node, name), nullptr) << name;
        EXPECT_EQ(ImageDownloader::SendHttpRequestdown(url("small.png"), name), nullptr) << name;
    }
    EXPECT_EQ(ImageDownloader::runningCount(), 0u);
    EXPECT_EQ(hits, 0);
}

// A download still running when the application ends writes nothing afterwards.
TEST_F(ImageDownloaderTest, DestroyDropsTheAnswersOfRunningDownloads) {
    Node* node = target();
    ASSERT_NE(ImageDownloader::SendHttpRequest(url("late.png"), node, "late.png"), nullptr);
    // The request is still unanswered here, since the gate is closed; opening it later lets an
    // answer be sent for which no downloader is left.
    ImageDownloader::destroy();
    EXPECT_EQ(ImageDownloader::runningCount(), 0u);
    EXPECT_EQ(node->getChildrenCount(), 0u);
    openGate();
    ASSERT_TRUE(loopback::frameUntil(world.driver(), [this] { return hits == 1; }));
    world.driver().frame(0);
    EXPECT_FALSE(ImageDownloader::isDownloaded("late.png"));
}

TEST(SafeDownloadNameTest, NamesFromAddressesNeverReachTheLibrarysOwnFiles) {
    const std::string settings = engine2d::UserDefault::kFileName;
    // The name is what follows the last slash once the query and fragment are cut off. In the
    // second row the cut has to come first: with from=/x/y.png still there, the last slash would
    // give y.png instead of n1.png.
    const struct {
        std::string url;
        std::string name;  // "" when refused
    } cases[] = {
        {"https://cdn.example/notice/n1.png", "n1.png"},
        {"https://cdn.example/n1.png?size=2&from=/x/y.png", "n1.png"},
        {"https://cdn.example/n1.png#top", "n1.png"},
        {"https://cdn.example/ztgames.sav", ""},
        {"https://cdn.example/ZTGames.SAV?v=1", ""},
        {"https://cdn.example/kdownlist.lst", ""},
        {"https://cdn.example/" + settings, ""},
        {"https://cdn.example/" + settings + "-wal", ""},
        {"https://cdn.example/" + settings + "-shm", ""},
        {"https://cdn.example/" + settings + "-journal", ""},
        {"https://cdn.example/a,b.png", ""},
        {"https://cdn.example/a\\b.png", ""},
        {"https://cdn.example/a%00.png", "a%00.png"},
        {std::string("https://cdn.example/a\nb.png"), ""},
        {"https://cdn.example/..", ""},
        {"https://cdn.example/dir/?name=a.png", ""},
        {"https://cdn.example/" + std::string(256, 'a'), ""},
    };
    // The library's own files are refused whatever the case of their letters, as ZTGames.SAV
    // shows, and so are the settings file's names with a suffix. A percent sequence is not
    // decoded, so %00 stays three plain characters, while a real line break is refused.
    for (const auto& c : cases) {
        EXPECT_EQ(safeDownloadName(c.url), c.name) << c.url;
    }
}

}  // namespace
}  // namespace gridora
