#include "apps/desktop/desktop_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gridora/host/host_calls.h"
#include "gridora/util/json_text.h"

namespace gridora::desktop {
namespace {

namespace m = host::methods;

// The desktop services a test watches: what was toasted, copied and opened.
class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override { install(true); }
    void TearDown() override { host::installBackend(nullptr); }

    void install(bool clipboardWorks) {
        DesktopServices services;
        services.locale = {"zh_TW", "TW"};
        services.toast = [this](const std::string& text, ToastLength length) {
            toasts_.emplace_back(text, length);
        };
        services.copyToClipboard = [this, clipboardWorks](const std::string& text) {
            clipboard_ = text;
            return clipboardWorks;
        };
        services.openWebAddress = [this](const std::string& url) {
            opened_.push_back(url);
            return true;
        };
        services.networkAvailable = [] { return true; };
        services.storePage = "https://store.example/maker";
        services.videoPage = "https://video.example/maker";
        host_ = std::make_shared<DesktopHost>(std::move(services));
        host::installBackend(host_);
    }

    std::shared_ptr<DesktopHost> host_;
    std::vector<std::pair<std::string, ToastLength>> toasts_;
    std::string clipboard_;
    std::vector<std::string> opened_;
};

TEST_F(DesktopHostTest, RegistersEveryMethodTheLibraryCalls) {
    for (const host::HostMethod& method : m::kAll) {
        EXPECT_TRUE(host_->contains(method)) << method.cls << "." << method.name;
    }
}

TEST_F(DesktopHostTest, ReportsTheLocaleAndTheNetwork) {
    EXPECT_EQ(getDeviceLanguage(), "zh_TW");
    EXPECT_EQ(getDeviceCountry(), "TW");
    EXPECT_EQ(gdpr_getCountry(), "TW");
    EXPECT_EQ(cross_getLanguage(), "zh_TW");
    EXPECT_TRUE(checkNet());
}

TEST_F(DesktopHostTest, ToastsKeepTheirTextAndDuration) {
    toast("Wait for other players.");
    toastLong("A gift arrived.");
    cross_makeToast("Cross");
    ASSERT_EQ(toasts_.size(), 3u);
    EXPECT_EQ(toasts_[0], std::pair(std::string("Wait for other players."), ToastLength::Short));
    EXPECT_EQ(toasts_[1], std::pair(std::string("A gift arrived."), ToastLength::Long));
    EXPECT_EQ(toasts_[2].second, ToastLength::Short);
}

TEST_F(DesktopHostTest, OpensOnlyWebAddresses) {
    openUrl("https://example.org/privacy");
    openUrl("file:///etc/passwd");
    openUrl("--new-window");
    gdpr_openUrl("http://example.org/aosdesc.html");
    EXPECT_EQ(opened_, (std::vector<std::string>{"https://example.org/privacy",
                                                 "http://example.org/aosdesc.html"}));
}

TEST_F(DesktopHostTest, ShareCopiesTheShareTextAndSaysSo) {
    goshare();
    EXPECT_EQ(clipboard_, kShareText);
    ASSERT_EQ(toasts_.size(), 1u);
    EXPECT_EQ(toasts_[0].first, kShareToast);

    toasts_.clear();
    install(false);
    goshare();
    EXPECT_TRUE(toasts_.empty());
}

TEST_F(DesktopHostTest, StorePagesSayWhereTheyOpen) {
    gomyapp();
    ASSERT_EQ(toasts_.size(), 1u);
    EXPECT_NE(toasts_[0].first.find("com.zentor.grd_gg"), std::string::npos);
}

TEST_F(DesktopHostTest, TheMakersPagesOpenInTheBrowser) {
    goGoogleZentor();
    goZentorYouTube();
    EXPECT_EQ(opened_, (std::vector<std::string>{"https://store.example/maker",
                                                 "https://video.example/maker"}));
    EXPECT_TRUE(toasts_.empty());
}

TEST_F(DesktopHostTest, ASignInAttemptSaysThereIsNoGameService) {
    Json::Value command(Json::objectValue);
    command["command"] = "googlelogin";
    ztPlayGameMessage(command);
    ASSERT_EQ(toasts_.size(), 1u);
    EXPECT_EQ(toasts_[0].first, kNoSignInToast);
    command["command"] = "googleleaderboard";
    ztPlayGameMessage(command);
    EXPECT_EQ(toasts_.size(), 1u);
}

TEST_F(DesktopHostTest, AdvertisementsAndAnalyticsDoNothing) {
    showAd(0);
    hideAd();
    EXPECT_EQ(showMidAd(0), 0);
    hideMidAd();
    showFullAd();
    sendTrackerInfo("TITLE", "MAINMENU", "SELECT", "MAIN_GAME_SINGLE", 1);
    sendTrackerScreenInfo("LOGO");
    EXPECT_TRUE(toasts_.empty());
    EXPECT_TRUE(opened_.empty());
}

TEST_F(DesktopHostTest, GameServiceAnswersAsAHostWithoutOne) {
    Json::Value command(Json::objectValue);
    command["command"] = "googlelogin";
    const Json::Value answer = ztPlayGameMessage(command);
    EXPECT_EQ(answer["command"].asString(), "googlelogin");
    EXPECT_EQ(answer["ret_code"].asString(), "50001");
    EXPECT_EQ(ztPlayGameMessage(Json::Value("not an object"))["ret_code"].asString(), "50001");
}

TEST_F(DesktopHostTest, GameServiceCommandsGoToTheDesktopServiceWhenThereIsOne) {
    std::vector<std::string> commands;
    DesktopServices services;
    services.gameService = [&commands](const std::string& command) {
        commands.push_back(command);
        return std::string(R"({"command": "googlelogin", "ret_code": "0"})");
    };
    host::installBackend(std::make_shared<DesktopHost>(std::move(services)));
    Json::Value command(Json::objectValue);
    command["command"] = "googlelogin";
    EXPECT_EQ(ztPlayGameMessage(command)["ret_code"].asString(), "0");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], json::styled(command));
}

}  // namespace
}  // namespace gridora::desktop
