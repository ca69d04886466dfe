// The start-up scenes drawn by SDL's software renderer: the Korean terms, the GDPR question,
// the logo and the more-games page with the development content server's sample list (see
// screens.h).

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine2d/scene/Label.h"
#include "gridora/app/app_manager.h"
#include "gridora/host/host_calls.h"
#include "gridora/menus/agree_scene.h"
#include "gridora/menus/gdpr_manager.h"
#include "gridora/menus/gdpr_scene.h"
#include "gridora/menus/logo.h"
#include "gridora/promo/more_manager.h"
#include "gridora/promo/more_scene.h"
#include "gridora/server/var_list.h"
#include "gridora/testing/test_world.h"
#include "tests/e2e/screens.h"
#include "tests/support/loopback_http.h"

namespace gridora::e2e {
namespace {

// Saves pictures of the start-up scenes, each put on screen directly instead of being reached by a
// launch. The world owns the renderer and screens_ keeps only a plain pointer to it, so pictures
// can be taken only between SetUp() and TearDown(). The label language is shared by all labels and
// is therefore put back at the end.
class StartScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        world_ = std::make_unique<testing::TestWorld>(screens_.worldOptions());
        // A European device, so that the consent question has its country.
        world_->host().script(host::methods::kGetLanguage, screens_.deviceLanguage());
        world_->host().script(host::methods::kGdprGetCountry, std::string("DE"));
        ASSERT_NE(AppManager::sharedAppManager(), nullptr);
        engine2d::Label::setDefaultLanguage(VarList::getInstance()->getSVR_VAR_Language());
        screens_.setScratchFolder(world_->root().string());
    }

    void TearDown() override {
        MoreManager::closeInstance();
        world_.reset();
        engine2d::Label::setDefaultLanguage("");
    }

    void save(const std::string& name) { screens_.save(world_->driver(), name + ".png"); }
    void show(engine2d::Scene* scene) {
        world_->driver().show(scene);
        world_->driver().advance(0.2F);
    }

    Screens screens_;
    std::unique_ptr<testing::TestWorld> world_;
};

TEST_F(StartScreensTest, TermsConsentLogoAndMoreGames) {
    show(AgreeScene::scene());
    save("terms");
    // One box alone starts no timer, so the terms stay on screen for the second picture.
    world_->driver().tap(240, 450);  // the terms' box
    world_->driver().advance(0.1F);
    save("terms_ticked");

    // No launch runs here, so the test makes the GDPR check itself before it builds the scene.
    GdprManager::getInstance()->checkGdprOn();
    show(GdprScene::scene());
    save("gdpr_consent");

    show(Logo::scene());
    save("logo");

    // The server is declared before the object that serves it, so it is destroyed after it.
    httplib::Server server;
    server.set_mount_point("/more", GRIDORA_SAMPLE_CONTENT_DIR "more");
    loopback::Serving serving(server);
    MoreManager::getInstance()->requestList(
        {"AOS_PACKAGE", "png", serving.url("http", "/more/list.json"), "", "US"});
    // The list arrives while frames go by, and the scene is built only once the manager is ready,
    // so that the picture shows the games.
    ASSERT_TRUE(loopback::frameUntil(world_->driver(),
                                     [] { return MoreManager::getInstance()->isReady(); }));
    show(MoreScene::scene());
    save("more_games");
}

}  // namespace
}  // namespace gridora::e2e
