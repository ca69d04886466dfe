#include "gridora/server/var_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gridora/host/host_calls.h"
#include "gridora/testing/recording_host.h"

namespace gridora {
namespace {

TEST(VarListTest, StartsFromTheInitialValues) {
    const VarList vars;
    EXPECT_EQ(vars.getSVR_VAR_Country(), "");
    EXPECT_EQ(vars.getSVR_VAR_Language(), "");
    EXPECT_EQ(vars.getSVR_VAR_Version(), 25);
    EXPECT_EQ(vars.getSVR_VAR_AID(), "com.zentor.grd_gg");
    EXPECT_EQ(vars.getSVR_VAR_Notify_TxtValue(), "test notify");
    EXPECT_EQ(vars.getSVR_VAR_Notify_ImgValue(), "");
    EXPECT_EQ(vars.getSVR_VAR_Notify_Link(), "");
    EXPECT_EQ(vars.getSVR_VAR_Game_Var(), "");
    EXPECT_EQ(vars.getSVR_VAR_GameUpdate_Var(), "");
    EXPECT_EQ(vars.getSVR_Gift_Kind(), 0);
    EXPECT_EQ(vars.getSVR_Gift_Value(), "");
    EXPECT_FALSE(vars.getCrossOn());
    EXPECT_FALSE(vars.getCross_Svr_OK());
    EXPECT_EQ(vars.getCross_ImgUrl(0), "");
    EXPECT_EQ(vars.getCross_Link(0), "");
    EXPECT_EQ(vars.getSVR_VAR_Option_Update_Version(), 0);
    EXPECT_EQ(vars.getSVR_VAR_Option_Update_AID(), "com.zentor.grd_gg");
    EXPECT_EQ(vars.getSVR_VAR_Option_Update_VALUE(), "");
    EXPECT_FALSE(vars.versionChecked);
    EXPECT_TRUE(vars.versionOk);
    EXPECT_FALSE(vars.updateAvailable);
    EXPECT_FALSE(vars.noticeTextOn);
    EXPECT_FALSE(vars.noticeImageOn);
    for (const auto& [key, value] : vars.encodedEntries()) {
        EXPECT_EQ(key.find("SVR_"), std::string::npos);
        EXPECT_EQ(value.find("com.zentor"), std::string::npos);
    }
}

TEST(VarListTest, StoreIdentifiersTurnOAInto00) {
    VarList vars;
    vars.setSVR_VAR_AID("com.fOAo");
    vars.setSVR_VAR_Option_Update_AID("OAOA.x");
    vars.setCross_Link("market://OA", 3);
    vars.setSVR_VAR_Notify_Link("https://OA");  // not a store identifier: kept
    EXPECT_EQ(vars.getSVR_VAR_AID(), "com.f00o");
    EXPECT_EQ(vars.getSVR_VAR_Option_Update_AID(), "0000.x");
    EXPECT_EQ(vars.getCross_Link(3), "market://00");
    EXPECT_EQ(vars.getCross_Link(0), "");
    EXPECT_EQ(vars.getSVR_VAR_Notify_Link(), "https://OA");
    vars.setCross_ImgUrl("https://img/1.png", 11);
    EXPECT_EQ(vars.getCross_ImgUrl(11), "https://img/1.png");
    EXPECT_EQ(vars.GetVarString("SVR_CRSS_IMG_URL11"), "https://img/1.png");
}

TEST(VarListTest, FlagsAndNumbersReadFromTheirText) {
    VarList vars;
    vars.setCrossOn(2);
    EXPECT_FALSE(vars.getCrossOn());
    vars.setCrossOn(1);
    EXPECT_TRUE(vars.getCrossOn());
    vars.setCross_Svr_OK(1);
    EXPECT_TRUE(vars.getCross_Svr_OK());
    vars.SetVarString("SVR_GIFT_KND", "abc");
    EXPECT_EQ(vars.getSVR_Gift_Kind(), 0);
    vars.SetVarString("SVR_GIFT_KND", "-7x");
    EXPECT_EQ(vars.getSVR_Gift_Kind(), -7);
}

TEST(VarListTest, VersionCheck) {
    const struct {
        int32_t required;
        int32_t offered;
        bool ok;
        bool update;
    } cases[] = {{25, 0, true, false},  {26, 0, false, false}, {-3, 0, true, false},
                 {25, 25, true, false}, {25, 26, true, true},  {24, -1, true, false}};
    for (const auto& c : cases) {
        VarList vars;
        vars.setSVR_VAR_Version(c.required);
        vars.setSVR_VAR_Option_Update_Version(c.offered);
        vars.checkVarList();
        EXPECT_EQ(vars.versionOk, c.ok) << c.required;
        EXPECT_EQ(vars.updateAvailable, c.update) << c.offered;
    }
}

TEST(VarListTest, NoticeTextAndImageFollowTheDeviceLanguage) {
    const struct {
        const char* language;
        const char* text;
        const char* stored;
    } cases[] = {
        {"ko", R"({"ko":"A","en":"B"})", "A"},
        {"KO_kr", R"({"ko":"A","en":"B"})", "A"},
        {"fr", R"({"ko":"A","en":"B"})", "B"},
        {"", R"({"ko":"A","en":"B"})", "B"},
        {"ja_JP", R"({"ko":"A","en":"B"})", ""},
        {"ja", R"({"ja":"C"} // comment)", "C"},
        {"en", "not json", ""},
        {"en", R"(["en"])", ""},
        {"en", R"({"en":{"x":1}})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.text);
        VarList vars;
        vars.setSVR_VAR_Language(c.language);
        vars.parseNotifyTxt(c.text);
        vars.parseNotifyUrl(c.text);
        EXPECT_EQ(vars.getSVR_VAR_Notify_TxtValue(), c.stored);
        EXPECT_EQ(vars.getSVR_VAR_Notify_ImgValue(), c.stored);
    }
}

TEST(VarListTest, GameVarForTheDeviceCountry) {
    const char* config = R"({"kr":{"notilink":"https://kr","crosson":"Yes"},
                             "jp":{"notilink":"https://jp","crosson":"no"},
                             "us":{"crosson":"y"}})";
    const struct {
        const char* country;
        const char* text;
        const char* link;
        bool crossOn;
    } cases[] = {
        {"kr", config, "https://kr", true},
        {"de", config, "https://kr", true},  // unlisted countries use kr
        {"JP", config, "https://jp", false},
        {"us_x", config, "", true},
        {"kr", R"({"kr":{"notilink":"l"}})", "l", false},  // crosson defaults to N
        {"kr", R"({"kr":{"crosson":""}})", "", false},
        {"kr", R"({"jp":{}})", "", false},
        {"kr", R"({"kr":"text"})", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.country) + " " + c.text);
        VarList vars;
        vars.setSVR_VAR_Country(c.country);
        vars.setSVR_VAR_Notify_Link("before");
        vars.setCrossOn(1);
        vars.setSVR_VAR_Game_Var(c.text);
        vars.parseGameVar();
        EXPECT_EQ(vars.getSVR_VAR_Notify_Link(), c.link);
        EXPECT_EQ(vars.getCrossOn(), c.crossOn);
    }
    VarList vars;
    vars.setSVR_VAR_Notify_Link("before");
    vars.setCrossOn(1);
    vars.setSVR_VAR_Game_Var("{broken");
    vars.parseGameVar();
    EXPECT_EQ(vars.getSVR_VAR_Notify_Link(), "before");
    EXPECT_TRUE(vars.getCrossOn());
}

TEST(VarListTest, GameUpdateVarWithDefaults) {
    VarList vars;
    vars.setSVR_VAR_Country("jp");
    vars.setSVR_VAR_GameUpdate_Var(
        R"({"jp":{"version":27,"aid":"com.nOAw","subversion":30,"subdesc":"New|levels"}})");
    vars.parseGameUpdateVar();
    EXPECT_EQ(vars.getSVR_VAR_Version(), 27);
    EXPECT_EQ(vars.getSVR_VAR_AID(), "com.n00w");
    EXPECT_EQ(vars.getSVR_VAR_Option_Update_Version(), 30);
    EXPECT_EQ(vars.getSVR_VAR_Option_Update_AID(), "com.zentor.grd_gg");
    EXPECT_EQ(vars.getSVR_VAR_Option_Update_VALUE(), "New|levels");

    vars.setSVR_VAR_GameUpdate_Var("not json");
    vars.parseGameUpdateVar();
    EXPECT_EQ(vars.getSVR_VAR_Version(), 27);  // unchanged

    vars.setSVR_VAR_GameUpdate_Var(R"({"kr":{}})");
    vars.parseGameUpdateVar();
    EXPECT_EQ(vars.getSVR_VAR_Version(), 25);
    EXPECT_EQ(vars.getSVR_VAR_AID(), "com.zentor.grd_gg");
    EXPECT_EQ(vars.getSVR_VAR_Option_Update_Version(), 25);
    EXPECT_EQ(vars.getSVR_VAR_Option_Update_VALUE(), "");
}

TEST(VarListTest, NoticeImageIsHandedOnWithASafeFileName) {
    const struct {
        const char* url;
        const char* fileName;  // "" when nothing is downloaded
    } cases[] = {
        {"https://cdn.example/notice/n1.png", "n1.png"},
        {"n2.webp", "n2.webp"},
        {"https://cdn.example/notice/", ""},
        {"https://cdn.example/..", ""},
        {"https://cdn.example/a\\..\\b.png", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        VarList vars;
        std::vector<std::string> downloads;
        vars.onNoticeImage = [&](const std::string& url, const std::string& name) {
            downloads.push_back(url + " -> ");
            downloads.back() += name;
        };
        vars.setSVR_VAR_Notify_ImgValue(c.url);
        vars.checkNotify();
        EXPECT_TRUE(vars.noticeImageOn);
        EXPECT_TRUE(vars.noticeTextOn);  // "test notify"
        const std::vector<std::string> expected =
            *c.fileName ? std::vector<std::string>{std::string(c.url) + " -> " + c.fileName}
                        : std::vector<std::string>{};
        EXPECT_EQ(downloads, expected);
    }
    VarList vars;
    vars.setSVR_VAR_Notify_TxtValue("");
    vars.checkNotify();
    EXPECT_FALSE(vars.noticeTextOn);
    EXPECT_FALSE(vars.noticeImageOn);
}

TEST(VarListTest, PendingGiftIsClaimed) {
    VarList vars;
    std::vector<int32_t> claimed;
    vars.onGift = [&](int32_t kind) { claimed.push_back(kind); };
    vars.checkGift();
    vars.setSVR_Gift_Kind(3);
    vars.checkGift();
    EXPECT_EQ(claimed, std::vector<int32_t>{3});
}

TEST(VarListTest, SingletonTakesTheLocaleFromTheHost) {
    auto recorder = std::make_shared<host::RecordingHost>();
    recorder->script(host::methods::kGetCountry, std::string("kr"));
    recorder->script(host::methods::kGetLanguage, std::string("ko_KR"));
    host::installBackend(recorder);
    VarList* vars = VarList::getInstance();
    EXPECT_EQ(VarList::getInstance(), vars);
    EXPECT_EQ(vars->getSVR_VAR_Version(), 25);
    vars->setInitVar();
    EXPECT_EQ(vars->getSVR_VAR_Country(), "kr");
    EXPECT_EQ(vars->getSVR_VAR_Language(), "ko_KR");
    EXPECT_EQ(vars->noticeLanguage(), "ko");
    VarList::purgeSharedVarLIst();
    EXPECT_EQ(VarList::getInstance()->getSVR_VAR_Country(), "");  // a new one from scratch
    VarList::purgeSharedVarLIst();
    host::installBackend(nullptr);
}

}  // namespace
}  // namespace gridora
