#include "gridora/app/game_application.h"

#include <array>
#include <cstdio>

#include "engine2d/media/AudioEngine.h"
#include "engine2d/platform/FileUtils.h"
#include "engine2d/platform/HttpClient.h"
#include "engine2d/render/Renderer.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Label.h"
#include "gridora/app/app_manager.h"
#include "gridora/host/native_entry.h"
#include "gridora/menus/agree_scene.h"
#include "gridora/menus/cross_manager.h"
#include "gridora/menus/gdpr_manager.h"
#include "gridora/menus/gdpr_scene.h"
#include "gridora/menus/logo.h"
#include "gridora/menus/menu_links.h"
#include "gridora/promo/more_manager.h"
#include "gridora/server/var_list.h"
#include "gridora/ui/zt_layer.h"
#include "gridora/util/ztutils.h"

namespace gridora {

bool g_pauseApp = false;
bool g_bAppInitEnd = false;

namespace {

using engine2d::Director;

constexpr std::array<ArtSizeClass, 3> kSizeClasses{{
    {480, 800, "gfx/game/small"},  // small
    {480, 800, "gfx/game/small"},  // medium
    {480, 800, "gfx/game/small"},  // large
}};

struct LanguageFolder {
    std::string_view code;
    std::string_view folder;
};

// In the order they are tried; Chinese in every form, and the listed languages, use the
// English pictures like any other language.
constexpr std::array<LanguageFolder, 14> kLanguageFolders{{
    {"ko", "gfx/game/kor"},
    {"ja", "gfx/game/ja"},
    {"zh", "gfx/game/en"},
    {"es", "gfx/game/en"},
    {"ru", "gfx/game/en"},
    {"pt", "gfx/game/en"},
    {"de", "gfx/game/en"},
    {"fr", "gfx/game/en"},
    {"it", "gfx/game/en"},
    {"th", "gfx/game/en"},
    {"in", "gfx/game/en"},
    {"vi", "gfx/game/en"},
    {"hi", "gfx/game/en"},
    {"tr", "gfx/game/en"},
}};
constexpr std::string_view kDefaultLanguageFolder = "gfx/game/en";

void setFrameInterval() {
    // The engine draws no frame statistics, so only the interval is left to set.
    Director::getInstance()->setAnimationInterval(kFrameInterval);
}

ZtLayer* runningMainLayer() {
    if (Director::getInstance()->getRunningScene() == nullptr) {
        return nullptr;
    }
    AppManager* manager = AppManager::sharedAppManager();
    return manager != nullptr ? manager->getMainLayer() : nullptr;
}

// Korean players who have not agreed to the terms start there; everyone else at the consent
// question when it is needed, else at the logo.
engine2d::Scene* createFirstScene(AppManager& manager) {
    if (ztutils::istartsWith(VarList::getInstance()->getSVR_VAR_Language(), "ko") &&
        !manager.getAgree()) {
        // The terms scene hands the name on itself once they are agreed.
        return AgreeScene::scene();
    }
    CrossManager::getInstance()->setNotiOnKoreanAppname(manager.getstringDataStr("appname"));
    return GdprManager::getInstance()->isConsentNeeded() ? GdprScene::scene() : Logo::scene();
}

}  // namespace

const ArtSizeClass& artSizeClassForFrameHeight(float h) {
    const auto& [small, medium, large] = kSizeClasses;
    if (h > medium.height) {
        return large;
    }
    return h > small.height ? medium : small;
}

std::string_view artFolderForLanguage(std::string_view language) {
    for (const LanguageFolder& entry : kLanguageFolders) {
        if (ztutils::istartsWith(language, entry.code)) {
            return entry.folder;
        }
    }
    return kDefaultLanguageFolder;
}

GameApplication::GameApplication(ViewFactory createView)
    : createView_(std::move(createView)), engineThread_(std::this_thread::get_id()) {
    g_pauseApp = false;
    connectNativeEntries();
    connectMenuScenes();
    connectPromotionPackage();
}

GameApplication::~GameApplication() {
    disconnectNativeEntries();
    disconnectPromotionPackage();
    // Requests still on their way are dropped before anything they would answer goes, and
    // before the director whose thread they answer on.
    engine2d::HttpClient::destroyInstance();
    if (launched_) {
        // Silence first; the audio engine itself goes after the manager, which unloads its
        // effects from it.
        engine2d::AudioEngine* audio = engine2d::AudioEngine::getInstance();
        audio->stopAllEffects();
        audio->stopBackgroundMusic();
    }
    AppManager::purgeSharedAppManager();
    engine2d::AudioEngine::end();
    VarList::purgeSharedVarLIst();
    CrossManager::purgeCrossManager();
    MoreManager::closeInstance();
    GdprManager::purgeGdprManager();
}

bool GameApplication::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    createViewIfMissing();
    if (director->getRenderer() == nullptr) {
        return false;
    }
    setFrameInterval();
    director->setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                      engine2d::ResolutionPolicy::EXACT_FIT);
    AppManager* manager = AppManager::sharedAppManager();
    launched_ = true;
    engine2d::Label::setDefaultLanguage(VarList::getInstance()->getSVR_VAR_Language());
    ztutils::srand();
    addArtFolders();
    setFrameInterval();
    manager->setPlayCnt(manager->getPlayCnt() + 1);
    GdprManager::getInstance()->checkGdprOn();
    director->runWithScene(createFirstScene(*manager));
    g_bAppInitEnd = true;
    return true;
}

void GameApplication::createViewIfMissing() {
    Director* director = Director::getInstance();
    if (director->getRenderer() != nullptr || !createView_) {
        return;
    }
    std::unique_ptr<engine2d::Renderer> view =
        createView_(kWindowTitle, static_cast<int>(kDesignWidth), static_cast<int>(kDesignHeight));
    if (view) {
        director->setRenderer(std::move(view));
        director->setFrameSize(kDesignWidth, kDesignHeight);
    }
}

void GameApplication::addArtFolders() {
    Director* director = Director::getInstance();
    engine2d::FileUtils* files = engine2d::FileUtils::getInstance();
    const ArtSizeClass& size = artSizeClassForFrameHeight(director->getFrameSize().height);
    files->addSearchPath(std::string(size.folder));
    director->setContentScaleFactor(size.height / kDesignHeight);
    const std::string language = VarList::getInstance()->getSVR_VAR_Language();
    files->addSearchPath(std::string(artFolderForLanguage(language)));
}

void GameApplication::applicationDidEnterBackground() {
    g_pauseApp = true;
    Director* director = Director::getInstance();
    director->stopAnimation();
    director->pause();
    engine2d::AudioEngine* audio = engine2d::AudioEngine::getInstance();
    audio->pauseBackgroundMusic();
    audio->pauseAllEffects();
    pauseMainLayer();
}

void GameApplication::applicationWillEnterForeground() {
    Director* director = Director::getInstance();
    director->stopAnimation();
    director->resume();
    director->startAnimation();
    resumeMainLayer();
}

void GameApplication::pauseMainLayer() {
    if (ZtLayer* layer = runningMainLayer()) {
        layer->onPause();
    }
}

void GameApplication::resumeMainLayer() {
    if (ZtLayer* layer = runningMainLayer()) {
        layer->onResume();
    }
}

void GameApplication::onEngineThread(std::function<void()> fn) const {
    if (std::this_thread::get_id() == engineThread_) {
        fn();
    } else {
        Director::getInstance()->runOnMainThread(std::move(fn));
    }
}

void GameApplication::connectNativeEntries() {
    host::NativeReceivers& receivers = host::nativeReceivers();
    receivers.setPause.set([this] { onEngineThread(pauseMainLayer); });
    receivers.soundResume.set([this] {
        onEngineThread([] {
            if (g_pauseApp) {
                AppManager::sharedAppManager()->soundResume();
                g_pauseApp = false;
            }
        });
    });
    receivers.goEnd.set([this] {
        onEngineThread([] {
            // A loop stopped in the background would never reach the end it was asked for.
            Director* director = Director::getInstance();
            director->startAnimation();
            director->end();
        });
    });
}

void GameApplication::disconnectNativeEntries() {
    host::NativeReceivers& receivers = host::nativeReceivers();
    receivers.setPause.clear();
    receivers.soundResume.clear();
    receivers.goEnd.clear();
}

std::unique_ptr<GameApplication> createGameApplication(GameApplication::ViewFactory createView) {
    std::fprintf(stderr, "main: Gridora %d starting\n", VarList::kBuildVersion);
    return std::make_unique<GameApplication>(std::move(createView));
}

}  // namespace gridora
