/*
 * Launches the application on a headless driver and checks what a start leaves behind and how it
 * reacts to its host. A test sets the conditions first (language, frame size, stored count),
 * because launch() acts on them, then calls the application or a host entry. It reads the effect
 * from the director, the audio counters or a layer that counts. Some host calls take effect only
 * once frame() has run.
 */
#include "gridora/app/game_application.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine2d/media/NullAudioEngine.h"
#include "engine2d/platform/FileUtils.h"
#include "engine2d/platform/UserDefault.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/testing/Driver.h"
#include "gridora/app/app_manager.h"
#include "gridora/engines/grd_engine.h"
#include "gridora/host/host_calls.h"
#include "gridora/host/native_entry.h"
#include "gridora/menus/title_scene.h"
#include "gridora/play/game_data.h"
#include "gridora/play/play3_scene.h"
#include "gridora/testing/recording_host.h"
#include "gridora/testing/test_world.h"
#include "gridora/ui/zt_layer.h"

namespace gridora {
namespace {

using engine2d::NullAudioEngine;
using Op = NullAudioEngine::Op;

// A main layer that counts what the application forwards to it.
class CountingLayer : public ZtLayer {
public:
    static CountingLayer* create() {
        auto* layer = new CountingLayer();
        return engine2d::autoreleased(layer, layer->init());
    }
    // Both overrides leave out the ZtLayer versions, so a forwarded call changes nothing but the
    // count.
    void onPause() override { ++pauses; }
    void onResume() override { ++resumes; }

    int pauses = 0;
    int resumes = 0;
};

// A launch on the headless driver: a fresh writable folder, the real assets, a silent audio
// engine that records, and a host that reports the device language under test.
class Launch : public ::testing::Test {
protected:
    void SetUp() override { setLanguage("en"); }

    void setLanguage(const std::string& language) {
        host_->script(host::methods::kGetLanguage, language);
    }

    void launch() {
        ASSERT_TRUE(world_.launch());
        app_ = &world_.application();
    }

    // The two folders launch appends after the engine's own.
    std::vector<std::string> artFolders() const {
        // Takes the last two entries as {size folder, language folder}; the list must hold at
        // least two, so call this after launch().
        const auto& paths = engine2d::FileUtils::getInstance()->getSearchPaths();
        return {paths.end() - 2, paths.end()};
    }

    // Builds the form the search list uses: "gfx/game/small" becomes the root path followed by
    // "gfx/game/small/", closing slash included.
    static std::string folder(std::string_view path) {
        return engine2d::FileUtils::getInstance()->getDefaultResourceRootPath() +
               std::string(path) + "/";
    }

    // Needs a running scene, so it comes after launch(). The layer is also made the manager's main
    // layer, which is how forwarded pauses reach its counters.
    CountingLayer* installMainLayer() {
        auto* layer = CountingLayer::create();
        driver_.director().getRunningScene()->addChild(layer);
        AppManager::sharedAppManager()->setMainLayer(layer);
        return layer;
    }

    // Declared first because driver_, audio_ and host_ are initialised from it, and members are
    // built in declaration order.
    testing::TestWorld world_{{.assetsRoot = GRIDORA_ASSETS_DIR}};
    engine2d::testing::Driver& driver_ = world_.driver();
    NullAudioEngine* audio_ = &world_.audio();
    host::RecordingHost* host_ = &world_.host();
    GameApplication* app_ = nullptr;
};

TEST(ArtFolders, FollowTheLanguageByCaseInsensitivePrefix) {
    struct Case {
        const char* language;
        const char* folder;
    };
    // "KO_KR" matches "ko" with case ignored, while "k" is too short to hold the whole prefix and
    // falls back to the "en" folder like the empty and unknown codes.
    const Case cases[] = {
        {"ko", "gfx/game/kor"},     {"KO_KR", "gfx/game/kor"}, {"ja_JP", "gfx/game/ja"},
        {"zh-Hant", "gfx/game/en"}, {"zh_CN", "gfx/game/en"},  {"pt_BR", "gfx/game/en"},
        {"xx", "gfx/game/en"},      {"k", "gfx/game/en"},      {"", "gfx/game/en"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(artFolderForLanguage(c.language), c.folder) << c.language;
    }
}

TEST(ArtFolders, EveryFrameGetsTheSmallPicturesAtScaleOne) {
    for (float h : {480.0f, 800.0f, 801.0f, 1920.0f}) {
        const ArtSizeClass& size = artSizeClassForFrameHeight(h);
        EXPECT_EQ(size.folder, "gfx/game/small") << h;
        EXPECT_EQ(size.height / kDesignHeight, 1.0f) << h;
    }
}

class LaunchLanguage : public Launch, public ::testing::WithParamInterface<const char*> {};

TEST_P(LaunchLanguage, AppendsTheSizeFolderThenTheLanguageFolder) {
    setLanguage(GetParam());
    launch();
    // The expected language folder comes from artFolderForLanguage() itself, so this checks order
    // and form; the mapping is pinned by the table above.
    EXPECT_EQ(artFolders(), (std::vector<std::string>{folder("gfx/game/small"),
                                                      folder(artFolderForLanguage(GetParam()))}));
    EXPECT_TRUE(g_bAppInitEnd);
    EXPECT_NE(driver_.director().getRunningScene(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Languages, LaunchLanguage, ::testing::Values("KO_KR", "zh-Hant", "xx"));

TEST_F(Launch, SetsTheDesignAreaStretchedOverALargeFrame) {
    // 1080 / 480 is 2.25 but 1920 / 800 is 2.4, so the picture is stretched by a different factor
    // on each axis.
    driver_.director().setFrameSize(1080, 1920);
    launch();
    EXPECT_EQ(driver_.director().getWinSize(), engine2d::Size(480, 800));
    EXPECT_EQ(driver_.director().getContentScaleFactor(), 1.0f);
    EXPECT_EQ(artFolders()[0], folder("gfx/game/small"));
    // Frame y runs down and design y runs up: the frame's top right corner (1080, 0) becomes (480,
    // 800).
    const engine2d::Vec2 corner = driver_.director().convertFrameToDesign({1080, 0});
    EXPECT_EQ(corner, engine2d::Vec2(480, 800));
    EXPECT_DOUBLE_EQ(driver_.director().getAnimationInterval(), 1.0 / 60);
}

TEST_F(Launch, CountsEveryStart) {
    // Stored before launch(), which adds one to what it finds: 4 becomes 5.
    engine2d::UserDefault::getInstance()->setIntegerForKey("plcnt", 4);
    launch();
    EXPECT_EQ(AppManager::sharedAppManager()->getPlayCnt(), 5);
}

TEST_F(Launch, OpensOnTheTitleWhoseFirstGameOpensWithThePlayersMove) {
    // The mode is static and belongs to no single scene, so it starts at 1 here to show that the
    // tap really sets it to 0.
    Play3Scene::m_gamemode = 1;
    launch();
    driver_.advance(3.6f);  // the logo's three ticks and its slide to the title
    ASSERT_NE(dynamic_cast<TitleScene*>(AppManager::sharedAppManager()->getMainLayer()), nullptr);
    EXPECT_TRUE(AppManager::sharedAppManager()->titleActive);
    driver_.tap(160, 556);  // noughts and crosses against the computer
    driver_.advance(0.6f);
    auto* scene = dynamic_cast<Play3Scene*>(AppManager::sharedAppManager()->getMainLayer());
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(Play3Scene::m_gamemode, 0);
    EXPECT_TRUE(AppManager::sharedAppManager()->playSettings.firstMove);
    const P3_GameData& game = *scene->getGameData();
    EXPECT_EQ(game.my->stone, kStoneFirst);
    driver_.advance(2.5f);  // past the start effect
    ASSERT_EQ(game.state, kStatePlaying);
    EXPECT_EQ(game.turn, game.my->stone);
    EXPECT_TRUE(scene->getBoard()->getTouchEnable()) << "the board waits for the player";
    // cellCentre() is in the board's own coordinates and tap() takes world ones, hence the
    // conversion.
    const engine2d::Vec2 centre =
        scene->getBoard()->convertToWorldSpace(Play3Scene::cellCentre(1, 1));
    driver_.tap(centre.x, centre.y);
    EXPECT_EQ(scene->getEngine()->O_get_point(1, 1), kStoneFirst);
}

TEST_F(Launch, BackgroundPausesEverythingAndMusicWaitsForTheHost) {
    launch();
    CountingLayer* layer = installMainLayer();

    app_->applicationDidEnterBackground();
    EXPECT_TRUE(g_pauseApp);
    EXPECT_TRUE(driver_.director().isPaused());
    EXPECT_FALSE(driver_.director().isAnimating());
    EXPECT_EQ(audio_->count(Op::PauseMusic), 1);
    EXPECT_EQ(audio_->count(Op::PauseAll), 1);
    EXPECT_EQ(layer->pauses, 1);
    // A second background call with no return between; one foreground call below still undoes
    // both, with a single resume.
    app_->applicationDidEnterBackground();

    app_->applicationWillEnterForeground();
    EXPECT_FALSE(driver_.director().isPaused());
    EXPECT_TRUE(driver_.director().isAnimating());
    EXPECT_EQ(layer->resumes, 1);
    // Returning to the foreground restarts the director and the layer but not the music: that, and
    // clearing g_pauseApp, waits for nativeSetSoundResume().
    EXPECT_EQ(audio_->count(Op::ResumeMusic), 0);
    EXPECT_TRUE(g_pauseApp);

    host::nativeSetSoundResume();
    EXPECT_EQ(audio_->count(Op::ResumeMusic), 1);
    EXPECT_FALSE(g_pauseApp);
    // With g_pauseApp already cleared, a repeat resumes nothing more and the count stays at 1.
    host::nativeSetSoundResume();
    EXPECT_EQ(audio_->count(Op::ResumeMusic), 1);
    EXPECT_EQ(audio_->count(Op::ResumeAll), 0);
}

TEST_F(Launch, HostEntriesSteerTheLifeCycle) {
    launch();
    CountingLayer* layer = installMainLayer();
    // Called on the test's own thread, the pause reaches the layer at once; no frame is run before
    // the check.
    host::nativeSetPause();
    EXPECT_EQ(layer->pauses, 1);

    host::nativeSetSoundMuteOn();
    driver_.frame();
    EXPECT_FALSE(AppManager::sharedAppManager()->getMusicOn());
    EXPECT_FALSE(AppManager::sharedAppManager()->getSoundOn());
    host::nativeSetSoundMuteOff();
    driver_.frame();
    EXPECT_TRUE(AppManager::sharedAppManager()->getMusicOn());
    EXPECT_TRUE(AppManager::sharedAppManager()->getSoundOn());

    host::nativeContinueGame(1);
    host::nativeCountryCode(1);
    EXPECT_TRUE(host::hostContinueGame());
    EXPECT_TRUE(host::hostCountryCodeIsOne());

    host::nativeGoEnd();
    driver_.frame();
    EXPECT_TRUE(driver_.director().hasEnded());
}

TEST_F(Launch, HostEndsTheGameAlsoFromTheBackground) {
    launch();
    app_->applicationDidEnterBackground();
    // The director is paused here, yet one frame is enough to carry out the end.
    host::nativeGoEnd();
    driver_.frame();
    EXPECT_TRUE(driver_.director().hasEnded());
}

TEST_F(Launch, HostThreadsActOnTheEngineThreadAtTheNextFrame) {
    launch();
    CountingLayer* layer = installMainLayer();
    // join() returns after the host call has finished, so the 0 below shows that the work was
    // queued for the engine thread and not that it was still on its way.
    std::thread([] { host::nativeSetPause(); }).join();
    EXPECT_EQ(layer->pauses, 0);
    driver_.frame();
    EXPECT_EQ(layer->pauses, 1);
}

}  // namespace
}  // namespace gridora
