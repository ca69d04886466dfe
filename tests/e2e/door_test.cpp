// The door over real HTTP: the development game-data server on loopback answers the game's
// requests, and the title shows what it sent.

#include <gtest/gtest.h>

#include <climits>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>

#include "engine2d/scene/Sprite.h"
#include "gridora/app/save_data.h"
#include "gridora/ui/image_downloader.h"
#include "tests/e2e/door_fixture.h"
#include "tests/support/file_bytes.h"

namespace gridora::e2e {
namespace {

using doorserver::Fault;
using filebytes::fileBytes;
using filebytes::pngBytes;

constexpr int64_t kServerTime = 1'700'000'000;

// A data file: a text notice for English devices, pictures, a link for the US, update versions
// and a gift, each replaceable.
struct Data {
    std::string notice = R"({"en": "Hello|there", "ko": "K"})";
    std::string pictures = "{}";
    std::string link = "https://example.com/news";
    std::string update = R"({"version": 25, "subversion": 25})";
    std::string gift = R"({"idx": 0})";
    std::string curtime = std::to_string(kServerTime);

    std::string text() const {
        return R"({"notice": )" + notice + R"(, "notice_picture": )" + pictures +
               R"(, "game_var": {"us": {"notilink": ")" + link + R"(", "crosson": "N"}},)" +
               R"( "game_up": {"us": )" + update + "}, " + R"("gift": )" + gift +
               R"(, "curtime": )" + curtime + "}";
    }
};

class DoorTest : public DoorFixture {};

TEST_F(DoorTest, GameInformationSetsTheNoticeAndTheClockAndTheTitleShowsIt) {
    startServer(Data{}.text());
    // As at launch: the request goes out, the title comes up before the answer.
    app().connectDoor();
    openTitle();
    ASSERT_TRUE(frameUntil([this] { return popup() != nullptr; }));

    EXPECT_EQ(vars().getSVR_VAR_Notify_TxtValue(), "Hello|there");
    EXPECT_EQ(vars().getSVR_VAR_Notify_Link(), "https://example.com/news");
    EXPECT_TRUE(vars().noticeTextOn);
    EXPECT_GE(app().svrTimeMs, kServerTime * 1000);
    EXPECT_LT(app().svrTimeMs, kServerTime * 1000 + 60'000);
    EXPECT_EQ(popupText(), "Hello\nthere");
    EXPECT_EQ(server_->gameInformationRequests(), 1);
    EXPECT_EQ(server_->giftRequests(), 0);

    answer("common/button_done.png");
    const auto opened = world_->host().callsOf(host::methods::kOpenUrl);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(std::get<std::string>(opened[0].args[0]), "https://example.com/news");
    EXPECT_EQ(popup(), nullptr);

    // Once per run.
    openTitle();
    EXPECT_EQ(popup(), nullptr);
}

// An invitation waiting on the first title is accepted at once, even while the game
// information is on its way, and the notice then stays away.
TEST_F(DoorTest, AnInvitationOnTheFirstTitleKeepsTheNoticeAway) {
    for (const bool answeredFirst : {true, false}) {
        SCOPED_TRACE(answeredFirst ? "answered before the title" : "answered after it");
        vars().versionChecked = false;
        world_->host().clearCalls();
        app().invitationPending = true;
        startServer(Data{}.text());
        if (answeredFirst) {
            askDoor();
        } else {
            app().connectDoor();
        }
        openTitle();
        const std::vector<Json::Value> commands = world_->host().gameServiceCommands();
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(commands.back()["command"].asString(), "googleinviteedok");
        ASSERT_TRUE(frameUntil([this] { return !app().isDoorPending(); }));
        driver().frame();
        EXPECT_TRUE(vars().versionChecked);
        EXPECT_EQ(popup(), nullptr);
        stopServer();
    }
}

// A link from the server is opened only when it is a web page.
TEST_F(DoorTest, NoticeLinksOtherThanWebPagesOnlyClose) {
    for (const char* link : {"javascript:alert(1)", "file:///etc/passwd", "intent://x", ""}) {
        SCOPED_TRACE(link);
        vars().versionChecked = false;
        Data data;
        data.link = link;
        startServer(data.text());
        askDoor();
        openTitle();
        ASSERT_NE(popup(), nullptr);
        answer("common/button_done.png");
        EXPECT_EQ(popup(), nullptr);
        EXPECT_TRUE(world_->host().callsOf(host::methods::kOpenUrl).empty());
        stopServer();
    }
}

TEST_F(DoorTest, UpdateOffersFromTheServerAndTheirAnswers) {
    const struct {
        const char* update;
        const char* text;  // a table key, or the offer's own text
        bool fromTable;
        const char* button;
        const char* storeId;  // what goUpdate gets; "" when it is not called
        bool ends;
        bool noticeAfter;
    } cases[] = {
        {R"({"version": 26, "aid": "com.forced"})", "versionerror_update", true,
         "common/button_yes.png", "com.forced", false, false},
        {R"({"subversion": 27, "subaid": "com.optional"})", "optionupdatecheck", true,
         "common/button_yes.png", "com.optional", false, false},
        {R"({"subversion": 27, "subdesc": "New|boards"})", "New\nboards", false,
         "common/button_no.png", "", false, true},
        {R"({"version": 26, "aid": "com.forced"})", "versionerror_update", true,
         "common/button_no.png", "", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.update) + " " + c.button);
        vars().versionChecked = false;
        world_->host().clearCalls();
        Data data;
        data.update = c.update;
        startServer(data.text());
        askDoor();
        openTitle();
        EXPECT_EQ(popupText(), c.fromTable ? tableText(c.text) : std::string(c.text));
        answer(c.button);
        const auto updates = world_->host().callsOf(host::methods::kGoUpdate);
        if (*c.storeId != '\0') {
            ASSERT_EQ(updates.size(), 1u);
            EXPECT_EQ(std::get<int32_t>(updates[0].args[0]), 4);
            EXPECT_EQ(std::get<std::string>(updates[0].args[1]), c.storeId);
        } else {
            EXPECT_TRUE(updates.empty());
        }
        EXPECT_EQ(driver().director().hasEnded(), c.ends);
        EXPECT_EQ(popupText(), c.noticeAfter ? "Hello\nthere" : "");
        stopServer();
        if (c.ends) {
            return;  // the application has ended: nothing more runs in this world
        }
    }
}

TEST_F(DoorTest, GiftIsClaimedOnceAndAddedSavedSentAndToasted) {
    app().getSaveData().setWin(7);
    app().getSaveData().setLose(2);
    Data data;
    data.gift = R"({"idx": 3, "win": 2, "lose": -5, "reset": "yes"})";
    startServer(data.text());
    askDoor();
    EXPECT_EQ(vars().getSVR_Gift_Kind(), 3);
    // The claim is on its way; contents that change meanwhile are not what was claimed.
    vars().setSVR_Gift_Value(R"({"win": 100})");
    app().receiveGift(3);
    ASSERT_TRUE(frameUntil(
        [this] { return !world_->host().callsOf(host::methods::kMakeToastLong).empty(); }));

    EXPECT_EQ(server_->giftRequests(), 1);
    EXPECT_EQ(server_->claimCount(), 1);
    EXPECT_EQ(app().getSaveData().getWin(), 9);
    EXPECT_EQ(app().getSaveData().getLose(), 0);
    EXPECT_TRUE(app().getCloudRest());
    SaveData saved;
    ASSERT_TRUE(loadSaveData(saved));
    EXPECT_EQ(saved.getWin(), 9);
    EXPECT_EQ(saved.getLose(), 0);
    bool sent = false;
    for (const Json::Value& command : world_->host().gameServiceCommands()) {
        sent = sent || command["command"].asString() == "changejavadata";
    }
    EXPECT_TRUE(sent);
    const auto toasts = world_->host().callsOf(host::methods::kMakeToastLong);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(std::get<std::string>(toasts[0].args[0]), tableText("giftreceived"));

    // Applied once per run: a later answer naming the same gift claims nothing.
    vars().setSVR_Gift_Kind(3);
    vars().checkGift();
    askDoor();
    driver().frame(0);
    EXPECT_EQ(server_->giftRequests(), 1);
    EXPECT_EQ(app().getSaveData().getWin(), 9);

    // Across restarts the server gives each player the gift once.
    stopServer();
    startServer(data.text());
    askDoor();
    EXPECT_EQ(vars().getSVR_Gift_Kind(), 0);
}

TEST_F(DoorTest, GiftAmountsAreAddedIn64BitsAndClamped) {
    app().getSaveData().setWin(INT32_MAX - 1);
    app().getSaveData().setDraw(5);
    Data data;
    data.gift = R"({"idx": 4, "win": 5, "draw": -9000000000000, "lose": 1e30})";
    startServer(data.text());
    askDoor();
    ASSERT_TRUE(frameUntil(
        [this] { return !world_->host().callsOf(host::methods::kMakeToastLong).empty(); }));
    EXPECT_EQ(app().getSaveData().getWin(), INT32_MAX);
    EXPECT_EQ(app().getSaveData().getDraw(), 0);
    EXPECT_EQ(app().getSaveData().getLose(), 0) << "an amount beyond 64 bits is none";
    EXPECT_FALSE(app().getCloudRest());
}

// A save that fails keeps the gift in memory and sends it to the cloud copy, but does not say it
// was received.
TEST_F(DoorTest, NoGiftToastWhenTheSaveFails) {
    std::filesystem::create_directories(world_->writable() / std::string(kSaveFileName));
    Data data;
    data.gift = R"({"idx": 3, "win": 2})";
    startServer(data.text());
    askDoor();
    ASSERT_TRUE(frameUntil([this] { return app().getSaveData().getWin() == 2; }));
    EXPECT_TRUE(world_->host().callsOf(host::methods::kMakeToastLong).empty());
    bool sent = false;
    for (const Json::Value& command : world_->host().gameServiceCommands()) {
        sent = sent || command["command"].asString() == "changejavadata";
    }
    EXPECT_TRUE(sent);
}

// The server's time is believed only as seconds of a plausible date.
TEST_F(DoorTest, AServerTimeOutsidePlausibleSecondsLeavesTheClock) {
    for (const char* curtime : {"1700000000000", "999999999", "-1700000000", "4294967296000",
                                "\"1700000000\"", "1.7e9"}) {
        SCOPED_TRACE(curtime);
        const int64_t clock = app().svrTimeMs;
        Data data;
        data.curtime = curtime;
        startServer(data.text());
        askDoor();
        const bool fraction = std::string(curtime) == "1.7e9";
        if (fraction) {
            EXPECT_EQ(app().svrTimeMs, 1'700'000'000'000);
        } else {
            EXPECT_LT(app().svrTimeMs - clock, 10'000);
            EXPECT_GE(app().svrTimeMs, clock);
        }
        stopServer();
    }
}

// Every wrong answer is dropped: nothing changes and nothing shows.
TEST_F(DoorTest, EveryFaultOfTheServerChangesNothing) {
    for (const Fault fault :
         {Fault::Result, Fault::Ifid, Fault::Envelope, Fault::Http500, Fault::Oversize}) {
        SCOPED_TRACE(static_cast<int>(fault));
        vars().versionChecked = false;
        const int64_t clock = app().svrTimeMs;
        Data data;
        data.gift = R"({"idx": 3, "win": 2})";
        data.update = R"({"version": 30})";
        startServer(data.text(), fault);
        askDoor();
        EXPECT_EQ(vars().getSVR_VAR_Notify_TxtValue(), "test notify");
        EXPECT_FALSE(vars().noticeTextOn);
        EXPECT_EQ(vars().getSVR_Gift_Kind(), 0);
        EXPECT_EQ(vars().getSVR_VAR_Version(), 25);
        EXPECT_LT(app().svrTimeMs - clock, 10'000);
        openTitle();
        EXPECT_EQ(popup(), nullptr);
        EXPECT_EQ(server_->giftRequests(), 0);
        EXPECT_EQ(app().getSaveData().getWin(), 0);
        stopServer();
    }
}

// The title keeps working while the request waits, and the client's time-out ends the wait.
TEST_F(DoorTest, AServerThatNeverAnswersHoldsNothingUp) {
    engine2d::HttpClient::getInstance()->setTimeoutForRead(std::chrono::milliseconds(300));
    startServer(Data{}.text(), Fault::Silent);
    app().connectDoor();
    openTitle();
    EXPECT_TRUE(app().isDoorPending());
    driver().tap(437, 701);  // options
    driver().advance(0.1F);
    EXPECT_TRUE(title()->state().optionOpen);
    ASSERT_TRUE(frameUntil([this] { return !app().isDoorPending(); }));
    driver().frame();
    EXPECT_EQ(popup(), nullptr);
    EXPECT_TRUE(vars().versionChecked);
}

class DoorPictureTest : public DoorTest {
protected:
    void showPictureNotice(const std::string& file) {
        Data data;
        data.notice = "{}";
        data.pictures = R"({"en": "/content/)" + file + R"("})";
        startServer(data.text());
        askDoor();
        ASSERT_TRUE(vars().noticeImageOn);
        openTitle();
        ASSERT_NE(popup(), nullptr);
        frame_ = popup()->getPanel()->getChildByName("notice_picture");
        ASSERT_NE(frame_, nullptr);
        ASSERT_TRUE(frameUntil([] { return ImageDownloader::runningCount() == 0; }));
    }
    std::vector<engine2d::Sprite*> pictures() const {
        std::vector<engine2d::Sprite*> found;
        for (const auto& child : frame_->getChildren()) {
            if (auto* sprite = dynamic_cast<engine2d::Sprite*>(child.get())) {
                found.push_back(sprite);
            }
        }
        return found;
    }
    std::filesystem::path downloads() const {
        return world_->writable() / std::string(kDownloadFolder);
    }

    engine2d::Node* frame_ = nullptr;
};

TEST_F(DoorPictureTest, PictureNoticeFillsItsRectangle) {
    putContent("notice.png", pngBytes(world_->root(), 209, 100));
    showPictureNotice("notice.png");
    EXPECT_EQ(frame_->getContentSize(), engine2d::Size(418, 569));
    ASSERT_EQ(pictures().size(), 1u);
    EXPECT_FLOAT_EQ(pictures()[0]->getScaleX(), 2.0F);
    EXPECT_FLOAT_EQ(pictures()[0]->getScaleY(), 5.69F);
    EXPECT_TRUE(std::filesystem::exists(downloads() / "notice.png"));
}

TEST_F(DoorPictureTest, APageServedAsThePictureIsNotKept) {
    putContent("notice.png", "<html><body>Server error</body></html>");
    showPictureNotice("notice.png");
    EXPECT_TRUE(pictures().empty());
    EXPECT_FALSE(std::filesystem::exists(downloads() / "notice.png"));
}

// The notice's address names the save file: it is neither downloaded over it nor beside it.
TEST_F(DoorPictureTest, ANoticeAddressNamingTheSaveFileDownloadsNothing) {
    app().getSaveData().setWin(4);
    ASSERT_TRUE(app().saveSaveData());
    const std::filesystem::path save = world_->writable() / std::string(kSaveFileName);
    const std::string before = fileBytes(save);
    putContent(std::string(kSaveFileName), pngBytes(world_->root(), 10, 10));

    showPictureNotice(std::string(kSaveFileName));
    EXPECT_TRUE(pictures().empty());
    EXPECT_EQ(fileBytes(save), before);
    EXPECT_FALSE(std::filesystem::exists(downloads() / std::string(kSaveFileName)));
}

// The player closes the picture notice before its picture has come: a picture server that
// holds its answer until the popup has gone.
TEST_F(DoorPictureTest, ANoticeClosedBeforeItsPictureArrives) {
    const std::string picture = pngBytes(world_->root(), 20, 20);
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    httplib::Server pictures;
    pictures.Get("/late.png", [&](const httplib::Request&, httplib::Response& response) {
        std::unique_lock lock(mutex);
        opened.wait(lock, [&] { return open; });
        response.set_content(picture, "image/png");
    });
    auto release = [&] {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    };
    {
        loopback::Serving serving(pictures);
        Data data;
        data.notice = "{}";
        data.pictures = R"({"en": ")" + serving.url("http", "/late.png") + R"("})";
        startServer(data.text());
        askDoor();
        openTitle();
        ASSERT_NE(popup(), nullptr);
        EXPECT_EQ(ImageDownloader::runningCount(), 2u) << "the early one and the title's";
        answer("common/button_done.png");
        driver().advance(0.2F);
        EXPECT_EQ(popup(), nullptr);
        release();
        ASSERT_TRUE(frameUntil([] { return ImageDownloader::runningCount() == 0; }));
        EXPECT_TRUE(std::filesystem::exists(downloads() / "late.png"));
        engine2d::HttpClient::destroyInstance();
    }
}

}  // namespace
}  // namespace gridora::e2e
