#include "gridora/host/host_calls.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "gridora/service/host_answer_queue.h"
#include "gridora/testing/recording_host.h"
#include "gridora/util/json_text.h"

namespace gridora {
namespace {

using host::HostArg;
using host::HostMethod;
namespace m = host::methods;

class HostCallsTest : public ::testing::Test {
protected:
    void SetUp() override { host::installBackend(recorder); }
    void TearDown() override { host::installBackend(nullptr); }

    std::shared_ptr<host::RecordingHost> recorder = std::make_shared<host::RecordingHost>();
};

struct VoidCase {
    const char* label;
    std::function<void()> call;
    HostMethod method;
    std::vector<HostArg> args;
};

const std::vector<VoidCase>& voidCases() {
    static const std::vector<VoidCase> cases{
        {"showAd", [] { showAd(0); }, m::kShowAd, {int32_t{0}}},
        {"hideAd", [] { hideAd(); }, m::kHideAd, {}},
        {"showMidAd", [] { showMidAd(0); }, m::kShowMidAd, {int32_t{0}}},
        {"hideMidAd", [] { hideMidAd(); }, m::kHideMidAd, {}},
        {"showFullAd", [] { showFullAd(); }, m::kShowFullAd, {}},
        {"goUpdate",
         [] { goUpdate(4, "com.zentor.new"); },
         m::kGoUpdate,
         {int32_t{4}, std::string("com.zentor.new")}},
        {"goMarketApp",
         [] { goMarketApp(4, "com.other"); },
         m::kGoMarketApp,
         {int32_t{4}, std::string("com.other")}},
        {"gomyapp",
         [] { gomyapp(); },
         m::kGoMarketApp,
         {int32_t{4}, std::string("com.zentor.grd_gg")}},
        {"goGoogleZentor", [] { goGoogleZentor(); }, m::kGoGoogleZentor, {}},
        {"goZentorYouTube", [] { goZentorYouTube(); }, m::kGoZentorYouTube, {}},
        {"openUrl",
         [] { openUrl("https://example.org/a"); },
         m::kOpenUrl,
         {std::string("https://example.org/a")}},
        {"goshare", [] { goshare(); }, m::kGoShare, {}},
        {"toast",
         [] { toast("Wait for other players."); },
         m::kMakeToast,
         {std::string("Wait for other players.")}},
        {"toastLong", [] { toastLong("gift"); }, m::kMakeToastLong, {std::string("gift")}},
        // Toasts are text-table texts: the host is handed their "|" as line breaks.
        {"toast of a table text",
         [] { toast("The game was paused too long,|so the match has ended."); },
         m::kMakeToast,
         {std::string("The game was paused too long,\nso the match has ended.")}},
        {"toastLong of a table text",
         [] { toastLong("You received a gift!|Thank you."); },
         m::kMakeToastLong,
         {std::string("You received a gift!\nThank you.")}},
        {"sendTrackerInfo",
         [] { sendTrackerInfo("TITLE", "MAINMENU", "SELECT", "MAIN_GAME_SINGLE", 1); },
         m::kSendTrackerInfo,
         {std::string("TITLE"), std::string("MAINMENU"), std::string("SELECT"),
          std::string("MAIN_GAME_SINGLE"), int64_t{1}}},
        {"sendTrackerScreenInfo",
         [] { sendTrackerScreenInfo("LOGO"); },
         m::kSendTrackerScreenInfo,
         {std::string("LOGO")}},
        {"gdpr_openUrl",
         [] { gdpr_openUrl("https://p/GdprServer/aosdesc.html"); },
         m::kGdprOpenUrl,
         {std::string("https://p/GdprServer/aosdesc.html")}},
        {"cross_goMarketApp",
         [] { cross_goMarketApp(4, "com.pkg"); },
         m::kCrossGoMarketApp,
         {int32_t{4}, std::string("com.pkg")}},
        {"cross_makeToast", [] { cross_makeToast("hi"); }, m::kCrossMakeToast, {std::string("hi")}},
        {"cross_sendAnalytics",
         [] { cross_sendAnalytics("ev", "{}"); },
         m::kCrossSendAnalytics,
         {std::string("ev"), std::string("{}")}},
        {"cross_setSubscribeTopic",
         [] { cross_setSubscribeTopic("t"); },
         m::kCrossSetSubscribeTopic,
         {std::string("t")}},
        {"cross_setUnsubscribeTopic",
         [] { cross_setUnsubscribeTopic("t"); },
         m::kCrossSetUnsubscribeTopic,
         {std::string("t")}},
    };
    return cases;
}

TEST_F(HostCallsTest, EachCallReachesItsMethodWithItsArguments) {
    for (const VoidCase& c : voidCases()) {
        SCOPED_TRACE(c.label);
        recorder->clearCalls();
        c.call();
        const auto calls = recorder->calls();
        ASSERT_EQ(calls.size(), 1U);
        EXPECT_TRUE(calls[0].is(c.method));
        EXPECT_EQ(calls[0].args, c.args);
    }
}

TEST_F(HostCallsTest, MissingMethodIsSkippedSilently) {
    for (const VoidCase& c : voidCases()) {
        SCOPED_TRACE(c.label);
        recorder->remove(c.method);
        recorder->clearCalls();
        c.call();
        EXPECT_TRUE(recorder->calls().empty());
    }
    // The rest of the contract still works after the removals.
    recorder->script(m::kCheckNet, true);
    EXPECT_TRUE(checkNet());
}

TEST_F(HostCallsTest, ValueCallsReturnTheHostsAnswer) {
    recorder->script(m::kGetCountry, std::string("kr"));
    recorder->script(m::kGetLanguage, std::string("ko_KR"));
    recorder->script(m::kGdprGetCountry, std::string("GB"));
    recorder->script(m::kCrossGetCountry, std::string("jp"));
    recorder->script(m::kCrossGetLanguage, std::string("ja"));
    recorder->script(m::kShowMidAd, int32_t{7});
    recorder->script(m::kCheckNet, true);
    EXPECT_EQ(getDeviceCountry(), "kr");
    EXPECT_EQ(getDeviceLanguage(), "ko_KR");
    EXPECT_EQ(gdpr_getCountry(), "GB");
    EXPECT_EQ(cross_getCountry(), "jp");
    EXPECT_EQ(cross_getLanguage(), "ja");
    EXPECT_EQ(showMidAd(0), 7);
    EXPECT_TRUE(checkNet());
}

TEST_F(HostCallsTest, ValueCallsGiveDefaultsWhenMissingOrMistyped) {
    for (const HostMethod& method : {m::kGetCountry, m::kGetLanguage, m::kGdprGetCountry,
                                     m::kCrossGetCountry, m::kCrossGetLanguage, m::kCheckNet}) {
        recorder->remove(method);
    }
    recorder->script(m::kShowMidAd, std::string("not an int"));
    EXPECT_EQ(getDeviceCountry(), "");
    EXPECT_EQ(getDeviceLanguage(), "");
    EXPECT_EQ(gdpr_getCountry(), "");
    EXPECT_EQ(cross_getCountry(), "");
    EXPECT_EQ(cross_getLanguage(), "");
    EXPECT_FALSE(checkNet());
    EXPECT_EQ(showMidAd(0), 0);
}

TEST_F(HostCallsTest, NoHostAtAllMakesEveryCallANoOp) {
    host::installBackend(nullptr);
    for (const VoidCase& c : voidCases()) {
        c.call();
    }
    EXPECT_EQ(getDeviceLanguage(), "");
    EXPECT_FALSE(checkNet());
    EXPECT_EQ(json::stringMember(ztPlayGameMessage(Json::Value()), "ret_code"), "50001");
}

TEST_F(HostCallsTest, GameServiceCommandIsSentAsStyledJson) {
    recorder->script(m::kZtPlayGameMessage, std::string(R"({"ret_code":"0","x":1})"));
    Json::Value command;
    command["command"] = "unlockachivement";
    command["value"] = "achievement_multi_win_1";
    command["subvalue"] = 1;
    const Json::Value answer = ztPlayGameMessage(command);

    const auto calls = recorder->callsOf(m::kZtPlayGameMessage);
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(std::get<std::string>(calls[0].args.at(0)),
              "{\n   \"command\" : \"unlockachivement\",\n   \"subvalue\" : 1,\n"
              "   \"value\" : \"achievement_multi_win_1\"\n}\n");
    EXPECT_EQ(json::stringMember(answer, "ret_code"), "0");
    EXPECT_EQ(json::intMember(answer, "x"), 1);
}

TEST_F(HostCallsTest, GameServiceFailureReadsAs50001) {
    Json::Value command;
    command["command"] = "googlelogin";
    for (const char* text : {"not json", "", "{\"ret_code\": "}) {
        SCOPED_TRACE(text);
        recorder->script(m::kZtPlayGameMessage, std::string(text));
        EXPECT_EQ(json::stringMember(ztPlayGameMessage(command), "ret_code"), "50001");
    }
    recorder->remove(m::kZtPlayGameMessage);
    const Json::Value answer = ztPlayGameMessage(command);
    EXPECT_EQ(json::stringMember(answer, "ret_code"), "50001");
    EXPECT_EQ(answer.size(), 1U);
}

TEST_F(HostCallsTest, TestHostDeliversScriptedAnswersLaterThroughTheQueue) {
    service::hostAnswerQueue().clear();
    recorder->answerCommand("GoogleLogin", {R"({"command":"googlelogin","ret_code":"0"})",
                                            R"({"command":"gcminviteed"})"});
    Json::Value other;
    other["command"] = "googlelogout";
    ztPlayGameMessage(other);
    EXPECT_TRUE(service::hostAnswerQueue().empty());
    Json::Value login;
    login["command"] = "googlelogin";
    ztPlayGameMessage(login);
    std::vector<std::string> delivered;
    while (service::hostAnswerQueue().pumpOne(
        [&](const std::string& text) { delivered.push_back(text); })) {
    }
    EXPECT_EQ(delivered, (std::vector<std::string>{R"({"command":"googlelogin","ret_code":"0"})",
                                                   R"({"command":"gcminviteed"})"}));
}

}  // namespace
}  // namespace gridora
