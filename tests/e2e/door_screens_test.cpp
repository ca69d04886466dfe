// The server's notices and an update offer on the title, drawn by SDL's software renderer in
// each art language (see screens.h), from the development server's sample pictures.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gridora/ui/image_downloader.h"
#include "tests/e2e/door_fixture.h"
#include "tests/e2e/screens.h"
#include "tests/support/file_bytes.h"

namespace gridora::e2e {
namespace {

class DoorScreensTest : public ScreensOf<DoorFixture> {
protected:
    // The sample's notice picture of the device's language.
    void putSamplePicture() const {
        const std::string language = deviceLanguage().substr(0, 2);
        const std::filesystem::path sample =
            std::filesystem::path(GRIDORA_DOOR_SAMPLE_CONTENT) / ("notice_" + language + ".png");
        putContent("notice.png", filebytes::fileBytes(sample));
    }
    void showTitleWith(const std::string& data) {
        vars().versionChecked = false;
        startServer(data);
        askDoor();
        openTitle();
        ASSERT_TRUE(frameUntil([] { return ImageDownloader::runningCount() == 0; }));
        driver().advance(0.3F);
    }
};

TEST_F(DoorScreensTest, NoticesAndUpdateOffer) {
    showTitleWith(R"({"notice": {"en": "Weekend event!|Two online wins bring a bonus win.",
                                  "ko": "주말 이벤트!|온라인 2승에 보너스 1승을 드려요.",
                                  "ja": "週末イベント！|オンライン2勝でボーナス1勝。"}})");
    save("door_notice_text.png");
    stopServer();

    putSamplePicture();
    showTitleWith(R"({"notice_picture": {"en": "/content/notice.png", "ko": "/content/notice.png",
                                          "ja": "/content/notice.png"}})");
    save("door_notice_picture.png");
    stopServer();

    showTitleWith(R"({"game_up": {"kr": {"subversion": 26}, "jp": {"subversion": 26},
                                   "us": {"subversion": 26}}})");
    save("door_update_offer.png");
}

}  // namespace
}  // namespace gridora::e2e
