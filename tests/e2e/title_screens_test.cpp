// The title and the stage selection drawn by SDL's software renderer: the title, its side
// panel, options and board choice, and the stage selection (see screens.h).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine2d/scene/Label.h"
#include "gridora/app/app_manager.h"
#include "gridora/host/host_calls.h"
#include "gridora/menus/stage_scene.h"
#include "gridora/menus/title_scene.h"
#include "gridora/server/var_list.h"
#include "gridora/testing/test_world.h"
#include "tests/e2e/screens.h"

namespace gridora::e2e {
namespace {

class TitleScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        world_ = std::make_unique<testing::TestWorld>(screens_.worldOptions());
        world_->host().script(host::methods::kGetLanguage, screens_.deviceLanguage());
        world_->host().script(host::methods::kGetCountry, screens_.deviceCountry());
        ASSERT_NE(AppManager::sharedAppManager(), nullptr);
        engine2d::Label::setDefaultLanguage(VarList::getInstance()->getSVR_VAR_Language());
        screens_.setScratchFolder(world_->root().string());
    }

    void TearDown() override {
        world_.reset();
        engine2d::Label::setDefaultLanguage("");
    }

    void save(const std::string& name) { screens_.save(world_->driver(), name + ".png"); }
    void tap(float x, float y) { world_->driver().tap(x, y); }

    Screens screens_;
    std::unique_ptr<testing::TestWorld> world_;
};

TEST_F(TitleScreensTest, TitlePanelsAndStage) {
    engine2d::testing::Driver& driver = world_->driver();
    driver.runWithScene(TitleScene::scene());
    driver.advance(0.2F);
    save("title");

    tap(445, 30);  // the side panel
    driver.advance(0.4F);
    save("title_panel");
    driver.backKey();
    driver.advance(0.4F);

    tap(437, 701);  // options
    driver.advance(0.1F);
    save("title_options");
    driver.backKey();

    tap(368, 195);  // two players: the board choice
    driver.advance(0.1F);
    save("title_choice");
    driver.backKey();

    AppManager::sharedAppManager()->getSaveData().setSingleClearLv(2);
    AppManager::sharedAppManager()->getSaveData().setSingleWinPoint(12300);
    tap(320, 556);  // five in a row: the stage selection
    driver.advance(0.7F);
    ASSERT_NE(driver.findByName("stage/start_btn.png"), nullptr);
    tap(335, 186);  // O
    driver.advance(0.1F);
    save("stage");
}

}  // namespace
}  // namespace gridora::e2e
