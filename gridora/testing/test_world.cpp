#include "gridora/testing/test_world.h"

#include <utility>

#include "engine2d/media/Texture.h"
#include "engine2d/platform/FileUtils.h"
#include "engine2d/platform/HttpClient.h"
#include "engine2d/platform/UserDefault.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/SpriteFrameCache.h"
#include "gridora/host/host_bridge.h"
#include "gridora/menus/cross_manager.h"
#include "gridora/menus/gdpr_manager.h"
#include "gridora/menus/menu_links.h"
#include "gridora/server/var_list.h"
#include "gridora/service/host_answer_queue.h"

namespace gridora::testing {

namespace {

// The process-wide objects besides the manager, ended in an order in which none reaches one
// that has gone.
void endProcessObjects() {
    service::hostAnswerQueue().clear();
    engine2d::UserDefault::destroyInstance();
    engine2d::AudioEngine::end();
    engine2d::FileUtils::destroyInstance();
    VarList::purgeSharedVarLIst();
    CrossManager::purgeCrossManager();
    GdprManager::purgeGdprManager();
}

}  // namespace

TestWorld::TestWorld() : TestWorld(Options{}) {}

TestWorld::TestWorld(Options options)
    : resources_(folder_.path() / "res"),
      writable_(folder_.path() / "data"),
      assetsRoot_(options.assetsRoot.empty() ? resources_.string() + "/" : options.assetsRoot),
      searchPaths_(std::move(options.searchPaths)) {
    std::filesystem::create_directories(resources_);
    std::filesystem::create_directories(writable_);
    startProcess(std::move(options.renderer));
    if (options.manager) {
        startManager();
    }
}

TestWorld::~TestWorld() {
    endProcess();
}

void TestWorld::startProcess(std::unique_ptr<engine2d::Renderer> renderer) {
    // What an earlier world or test may have left behind; the manager before the driver, which
    // replaces any director that a leftover manager reaches for on its way out.
    AppManager::restartSharedAppManager();
    endProcessObjects();
    connectMenuScenes();

    driver_ = std::make_unique<engine2d::testing::Driver>();
    if (renderer) {
        driver_->director().setRenderer(std::move(renderer));
    }
    engine2d::FileUtils* files = engine2d::FileUtils::getInstance();
    files->setDefaultResourceRootPath(assetsRoot_);
    files->setSearchPaths(searchPaths_);
    files->setWritablePath(writable_.string() + "/");

    auto audio = std::make_unique<engine2d::NullAudioEngine>();
    audio_ = audio.get();
    engine2d::AudioEngine::setInstance(std::move(audio));
    host::installBackend(host_);
}

void TestWorld::endProcess() {
    // The scenes go first, with the frame loop: they end the workers that still wait, and
    // reach the manager and the audio engine while doing so. The game next, then the managers,
    // whose timers are on the director.
    driver_->director().end();
    driver_->frame();
    application_.reset();
    manager_.reset();
    AppManager::restartSharedAppManager();
    // Requests still running are dropped with the client, before the director they answer on.
    engine2d::HttpClient::destroyInstance();
    // The pictures belong to this director's renderer.
    engine2d::SpriteFrameCache::destroyInstance();
    engine2d::TextureCache::destroyInstance();
    driver_.reset();
    // The host goes before its queued answers, so that none arrives after the clearing.
    host::installBackend(nullptr);
    endProcessObjects();
}

AppManager& TestWorld::startManager() {
    VarList::purgeSharedVarLIst();
    manager_ = AppManager::create();
    return *manager_;
}

void TestWorld::stopManager() {
    manager_.reset();
    engine2d::UserDefault::destroyInstance();
}

bool TestWorld::relaunch() {
    endProcess();
    startProcess(nullptr);
    return launch();
}

bool TestWorld::launch() {
    application_ = createGameApplication();
    if (!application_->applicationDidFinishLaunching()) {
        return false;
    }
    driver_->frame();
    return true;
}

}  // namespace gridora::testing
