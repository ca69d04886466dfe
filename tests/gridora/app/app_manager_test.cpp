#include "gridora/app/app_manager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "engine2d/platform/UserDefault.h"
#include "gridora/ui/ui_sound.h"
#include "tests/gridora/app/app_world.h"

namespace gridora {
namespace {

using engine2d::NullAudioEngine;
using Op = engine2d::NullAudioEngine::Op;

class AppManagerTest : public testing::AppWorld {};

TEST_F(AppManagerTest, FreshInstallationStartsFromTheDefaults) {
    const int64_t before = (static_cast<int64_t>(std::time(nullptr)) + 32400) * 1000;
    AppManager& m = start();
    const int64_t after = (static_cast<int64_t>(std::time(nullptr)) + 32400) * 1000;

    EXPECT_TRUE(m.getMusicOn());
    EXPECT_TRUE(m.getSoundOn());
    EXPECT_FALSE(m.getAgree());
    EXPECT_FALSE(m.getCloudRest());
    EXPECT_FALSE(m.getReviewClicked());
    EXPECT_TRUE(m.getYoutubeShowOn());  // set by every init
    EXPECT_EQ(m.getReviewPlayCnt(), 0);
    EXPECT_EQ(m.getPlayCnt(), 0);
    EXPECT_FALSE(m.getAchivRegistered(0));
    EXPECT_FALSE(m.getAchivRegistered(11));

    EXPECT_GE(m.svrTimeMs, before);
    EXPECT_LE(m.svrTimeMs, after);
    EXPECT_FALSE(m.holdHostAnswers || m.loggedIn || m.invitedAtLogin || m.invitationPending ||
                 m.titleActive || m.inPlayScene);
    EXPECT_FALSE(m.playSettings.firstMove);
    EXPECT_EQ(m.playSettings.level, 0);
    EXPECT_EQ(m.getMainLayer(), nullptr);
    EXPECT_EQ(m.getSaveData().getWin(), 0);
    EXPECT_EQ(m.getSaveData().getSingleClearLv(), -1);
    ASSERT_FALSE(m.getZtPlayGameListener().empty());
    EXPECT_EQ(m.getZtPlayGameListener().front(), static_cast<ZtPlayGameListener*>(&m));
}

TEST_F(AppManagerTest, SettingsOutliveARestartUnderTheirKeys) {
    AppManager& first = start();
    first.setMusicOn(false);
    first.setSoundOn(false);
    first.setAgree(true);
    first.setCloudRest(true);
    first.setReviewClicked(true);
    first.setYoutubeShowOn(false);
    first.setReviewPlayCnt(7);
    first.setPlayCnt(-3);
    first.setAchivRegistered(8, true);

    AppManager& m = restart();
    EXPECT_FALSE(m.getMusicOn());
    EXPECT_FALSE(m.getSoundOn());
    EXPECT_TRUE(m.getAgree());
    EXPECT_TRUE(m.getCloudRest());
    EXPECT_TRUE(m.getReviewClicked());
    EXPECT_TRUE(m.getYoutubeShowOn());  // init sets it again
    EXPECT_EQ(m.getReviewPlayCnt(), 7);
    EXPECT_EQ(m.getPlayCnt(), -3);
    EXPECT_TRUE(m.getAchivRegistered(8));
    EXPECT_FALSE(m.getAchivRegistered(9));

    // The keys other code and earlier installations share.
    stop();
    engine2d::UserDefault store((writable / engine2d::UserDefault::kFileName).string());
    EXPECT_FALSE(store.getBoolForKey("music_on", true));
    EXPECT_FALSE(store.getBoolForKey("snd_on", true));
    EXPECT_TRUE(store.getBoolForKey("agree"));
    EXPECT_TRUE(store.getBoolForKey("clorest"));
    EXPECT_TRUE(store.getBoolForKey("reviewclick"));
    EXPECT_TRUE(store.getBoolForKey("ytbshwn"));
    EXPECT_EQ(store.getIntegerForKey("reviewplay"), 7);
    EXPECT_EQ(store.getIntegerForKey("plcnt"), -3);
    EXPECT_TRUE(store.getBoolForKey("USERACHIV8"));
}

TEST_F(AppManagerTest, SoundEffectsArePreloadedPlayedByNameAndUnloadedAtTheEnd) {
    writePlist("raw/SoundEffects.plist", {{"BTN_CLICK", "click.wav"}, {"WIN", "win.ogg"}});
    AppManager& m = start();
    EXPECT_EQ(audio->count(Op::Preload, "mfx/click.wav"), 1);
    EXPECT_EQ(audio->count(Op::Preload, "mfx/win.ogg"), 1);

    const unsigned int id = m.playSoundEffect("BTN_CLICK");
    EXPECT_NE(id, 0U);
    ASSERT_EQ(audio->count(Op::Play), 1);
    const NullAudioEngine::Call& play = audio->calls().back();
    EXPECT_EQ(play.path, "mfx/click.wav");
    EXPECT_FALSE(play.loop);
    m.stopSoundEffect(id);
    EXPECT_EQ(audio->calls().back().op, Op::Stop);
    EXPECT_EQ(audio->calls().back().id, id);

    m.soundResume();
    EXPECT_EQ(audio->calls().back().op, Op::ResumeMusic);

    EXPECT_EQ(m.playSoundEffect("TIME_WARN"), 0U);  // not in the table
    m.setSoundOn(false);
    EXPECT_EQ(m.playSoundEffect("BTN_CLICK"), 0U);
    EXPECT_EQ(audio->count(Op::Play), 1);

    stop();
    EXPECT_EQ(audio->count(Op::Unload, "mfx/click.wav"), 1);
    EXPECT_EQ(audio->count(Op::Unload, "mfx/win.ogg"), 1);
}

TEST_F(AppManagerTest, UiEffectsPlayThroughTheManagerWhileItLives) {
    writePlist("raw/SoundEffects.plist", {{"BTN_CLICK", "click.wav"}});
    playUiSoundEffect("BTN_CLICK");  // no manager yet
    start();
    playUiSoundEffect("BTN_CLICK");
    playUiSoundEffect("TIME_WARN");  // not in the table
    EXPECT_EQ(audio->count(Op::Play), 1);
    EXPECT_EQ(audio->count(Op::Play, "mfx/click.wav"), 1);
    stop();
    playUiSoundEffect("BTN_CLICK");
    EXPECT_EQ(audio->count(Op::Play), 1);
}

TEST_F(AppManagerTest, WithoutASoundTableNothingPlays) {
    writeResource("raw/SoundEffects.plist", "<plist><dict><key>BTN_CLICK</key>");  // damaged
    AppManager& m = start();
    EXPECT_EQ(m.playSoundEffect("BTN_CLICK"), 0U);
    EXPECT_EQ(audio->count(Op::Play), 0);
}

TEST_F(AppManagerTest, TextsComeFromTheDeviceLanguagesTable) {
    writePlist("raw/string_e.xml", {{"appname", "Gridora"}, {"turn", "Your|turn"}});
    writePlist("raw/string_zh.xml", {{"appname", "traditional"}});
    writePlist("raw/string_zh_cn.xml", {{"appname", "simplified"}});

    EXPECT_EQ(start("zh_TW").getstringDataStr("appname"), "traditional");
    EXPECT_EQ(restart("ZH-HANS").getstringDataStr("appname"), "simplified");
    AppManager& english = restart("xx");
    EXPECT_EQ(english.getstringDataStr("appname"), "Gridora");
    EXPECT_EQ(english.getstringDataStr("turn"), "Your|turn");  // callers break the lines
    EXPECT_EQ(english.getstringDataStr("nosuchkey"), "");
    // No table for the language at all: every text is empty.
    EXPECT_EQ(restart("ko_KR").getstringDataStr("appname"), "");
}

TEST(TextTableFile, DeviceLanguageChoosesTheFile) {
    struct Case {
        const char* language;
        const char* file;
    };
    const Case cases[] = {
        {"ko", "raw/string_k.xml"},
        {"KO_KR", "raw/string_k.xml"},
        {"ja_JP", "raw/string_j.xml"},
        {"zh_CN", "raw/string_zh_cn.xml"},
        {"zh_TW", "raw/string_zh.xml"},
        {"zh_hk", "raw/string_zh.xml"},
        {"zh-Hant-TW", "raw/string_zh.xml"},
        {"zh-HK", "raw/string_zh.xml"},
        {"zh", "raw/string_zh_cn.xml"},
        {"ZH-HANS", "raw/string_zh_cn.xml"},
        {"zh_SG", "raw/string_zh_cn.xml"},
        {"es_MX", "raw/string_es.xml"},
        {"ru", "raw/string_ru.xml"},
        {"pt_BR", "raw/string_pt.xml"},
        {"de", "raw/string_de.xml"},
        {"fr_CA", "raw/string_fr.xml"},
        {"it", "raw/string_it.xml"},
        {"th", "raw/string_th.xml"},
        {"in_ID", "raw/string_in.xml"},
        {"vi", "raw/string_vi.xml"},
        {"hi_IN", "raw/string_hi.xml"},
        {"tr", "raw/string_tr.xml"},
        {"en_US", "raw/string_e.xml"},
        {"k", "raw/string_e.xml"},
        {"", "raw/string_e.xml"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textTableFileForLanguage(c.language), c.file) << c.language;
    }
}

TEST_F(AppManagerTest, ClockCountsMillisecondsOfFrameTimeIn64Bits) {
    AppManager& m = start();
    m.setSvrTimeMs(1600000000);
    EXPECT_EQ(m.svrTimeMs, 1600000000000);
    driver.advance(1.0F);  // 60 ticks of 1/60 s, 16 ms each
    EXPECT_EQ(m.svrTimeMs, 1600000000960);
}

TEST_F(AppManagerTest, SaveDataSurvivesARestartAndFillsTheLocalRecord) {
    AppManager& first = start();
    SaveData& save = first.getSaveData();
    save.setWin(4);
    save.setDraw(2);
    save.setLose(9);
    save.setSingleWinPoint(3100);
    save.setSingle33WinPoint(12);
    save.setSingleWinCnt(5);
    save.setSingleClearLv(-1);
    ASSERT_TRUE(first.saveSaveData());
    const std::string saved = save.toJsonStr();

    AppManager& m = restart();
    EXPECT_EQ(m.getSaveData().toJsonStr(), saved);
    EXPECT_EQ(m.myInfo.win, 4);
    EXPECT_EQ(m.myInfo.draw, 2);
    EXPECT_EQ(m.myInfo.lose, 9);
}

TEST_F(AppManagerTest, DamagedSaveFileLeavesTheDefaults) {
    AppManager& first = start();
    first.getSaveData().setWin(4);
    ASSERT_TRUE(first.saveSaveData());
    stop();
    std::string bytes = readFile(writable / kSaveFileName);
    ASSERT_FALSE(bytes.empty());
    bytes[0] = static_cast<char>(bytes[0] ^ 0x01);  // the opening brace is gone
    writeFile(writable / kSaveFileName, bytes);

    AppManager& m = start();
    EXPECT_EQ(m.getSaveData().getWin(), 0);
    EXPECT_EQ(m.getSaveData().getSingleClearLv(), -1);
    EXPECT_EQ(m.myInfo.win, 0);
}

TEST_F(AppManagerTest, DownloadedImagesAreListedMaskedAndDeletedAtTheEnd) {
    AppManager& m = start();
    writeFile(writable / "a.png", "A");
    writeFile(writable / "sub" / "b.png", "B");
    m.addDownImgFiles("a.png");
    m.addDownImgFiles("sub/b.png");

    std::string list = readFile(writable / kDownloadListFileName);
    EXPECT_NE(list, "a.png,sub/b.png,");  // not readable as it stands
    maskBytes(list);
    EXPECT_EQ(list, "a.png,sub/b.png,");

    stop();
    EXPECT_FALSE(std::filesystem::exists(writable / "a.png"));
    EXPECT_FALSE(std::filesystem::exists(writable / "sub" / "b.png"));
    EXPECT_FALSE(std::filesystem::exists(writable / kDownloadListFileName));
    EXPECT_TRUE(std::filesystem::exists(writable / engine2d::UserDefault::kFileName));
}

// The save file and the picture list are read at the start and the end: in their place a
// folder, a FIFO without a writer or a huge file reads as no file, without a throw or a wait.
TEST_F(AppManagerTest, TheLibrarysFilesAsFoldersFifosOrHugeFilesReadAsMissing) {
    const struct {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
    } kinds[] = {
        {"folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
        {"fifo", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"huge file",
         [](const std::filesystem::path& p) {
             writeFile(p, "");
             std::filesystem::resize_file(p, std::size_t{1} << 30);
         }},
    };
    for (const auto& kind : kinds) {
        for (const std::string_view name : {kSaveFileName, kDownloadListFileName}) {
            SCOPED_TRACE(std::string(kind.what) + " " + std::string(name));
            const std::filesystem::path path = writable / name;
            kind.make(path);
            AppManager& m = start();
            EXPECT_EQ(m.getSaveData().getSingleClearLv(), -1);
            m.getSaveData().setWin(6);
            m.saveSaveData();
            m.addDownImgFiles("a.png");
            stop();
            std::filesystem::remove_all(writable / kSaveFileName);
            std::filesystem::remove_all(writable / kDownloadListFileName);
        }
    }
}

TEST_F(AppManagerTest, NamesThatLeaveTheFolderOrSplitTheListAreNeitherListedNorDeleted) {
    AppManager& m = start();
    ASSERT_TRUE(m.saveSaveData());
    writeFile(root / "outside.png", "keep");
    for (const char* name : {"", "../outside.png", "sub/../../outside.png", "/etc/passwd",
                             "x.png,ztgames.sav", ".", "sub/.."}) {
        m.addDownImgFiles(name);
    }
    EXPECT_FALSE(std::filesystem::exists(writable / kDownloadListFileName));

    // A list changed on disk is not followed out of the folder either.
    std::string tampered = "../outside.png," + (root / "outside.png").string() + ",";
    maskBytes(tampered);
    writeFile(writable / kDownloadListFileName, tampered);
    stop();
    EXPECT_EQ(readFile(root / "outside.png"), "keep");
    EXPECT_TRUE(std::filesystem::exists(writable / kSaveFileName));
    EXPECT_FALSE(std::filesystem::exists(writable / kDownloadListFileName));
}

// A picture's name comes from an address the server sent: one that names the player's own
// files must not take the record or the settings with it at the end.
TEST_F(AppManagerTest, NamesOfTheLibrarysOwnFilesAreNeitherListedNorDeleted) {
    AppManager& m = start();
    m.getSaveData().setWin(4);
    ASSERT_TRUE(m.saveSaveData());
    const std::string settings = engine2d::UserDefault::kFileName;
    for (const std::string& name :
         {std::string(kSaveFileName), "./" + std::string(kSaveFileName), settings,
          settings + "-wal", std::string(kDownloadListFileName)}) {
        m.addDownImgFiles(name);
    }
    EXPECT_FALSE(std::filesystem::exists(writable / kDownloadListFileName));

    std::string tampered = std::string(kSaveFileName) + "," + settings + ",";
    maskBytes(tampered);
    writeFile(writable / kDownloadListFileName, tampered);
    EXPECT_EQ(restart().getSaveData().getWin(), 4);
    EXPECT_TRUE(std::filesystem::exists(writable / settings));
}

TEST_F(AppManagerTest, EnvelopeRoundTripsThroughTheManager) {
    Json::Value request;
    request["ifid"] = "MD_GIFT";
    request["gift_idx"] = 3;
    const std::string envelope = AppManager::makeJsonData(request);
    ASSERT_FALSE(envelope.empty());
    Json::Value opened;
    ASSERT_TRUE(json::parse(AppManager::decriptJsonData(envelope), opened));
    EXPECT_EQ(opened, request);
    EXPECT_EQ(AppManager::decriptJsonData("not an envelope"), "");
}

TEST_F(AppManagerTest, AchievementUnlocksAreRegisteredInTheSettings) {
    AppManager& m = start();
    m.myInfo.win = 1;
    m.getAchievementReporter().sendLeaderBoardScore(1);
    EXPECT_EQ(commandNames(), (std::vector<std::string>{"changeleaderboard2", "unlockachivement",
                                                        "unlockachivement", "unlockachivement"}));
    EXPECT_TRUE(m.getAchivRegistered(8));
    EXPECT_FALSE(m.getAchivRegistered(9));
}

TEST_F(AppManagerTest, SharedManagerIsMadeOnceAndNotAgainAfterThePurge) {
    AppManager* shared = AppManager::sharedAppManager();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(AppManager::sharedAppManager(), shared);
    AppManager::purgeSharedAppManager();
    EXPECT_EQ(AppManager::sharedAppManager(), nullptr);
    AppManager::restartSharedAppManager();
    EXPECT_NE(AppManager::sharedAppManager(), nullptr);
    AppManager::purgeSharedAppManager();
}

}  // namespace
}  // namespace gridora
