// The title and the stage selection drawn by SDL's software renderer in English and Korean,
// saved as PNG pictures into GRIDORA_SCREENS_DIR when it is set (docs/screens/ is made that
// way) and into the test's scratch folder otherwise. Each must show more than a blank screen.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "engine2d/media/Image.h"
#include "engine2d/render/sdl/SdlOffscreenRenderer.h"
#include "engine2d/scene/Label.h"
#include "gridora/app/app_manager.h"
#include "gridora/host/host_calls.h"
#include "gridora/menus/stage_scene.h"
#include "gridora/menus/title_scene.h"
#include "gridora/server/var_list.h"
#include "gridora/testing/test_world.h"

namespace gridora::e2e {
namespace {

struct Language {
    const char* device;
    const char* folder;
    const char* suffix;
};

class TitleScreensTest : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override {
        auto renderer = std::make_unique<engine2d::SdlOffscreenRenderer>(480, 800);
        renderer_ = renderer.get();
        world_ = std::make_unique<testing::TestWorld>(
            testing::TestWorld::Options{.assetsRoot = GRIDORA_ASSETS_DIR,
                                        .searchPaths = {"gfx/game/small", GetParam().folder},
                                        .renderer = std::move(renderer)});
        ASSERT_TRUE(renderer_->isReady());
        world_->host().script(host::methods::kGetLanguage, std::string(GetParam().device));
        world_->host().script(host::methods::kGetCountry, std::string("US"));
        ASSERT_NE(AppManager::sharedAppManager(), nullptr);
        engine2d::Label::setDefaultLanguage(VarList::getInstance()->getSVR_VAR_Language());
        const char* screens = std::getenv("GRIDORA_SCREENS_DIR");
        outputDir_ = screens != nullptr ? screens : world_->root().string();
    }

    void TearDown() override { world_.reset(); }

    void save(const std::string& name) {
        world_->driver().frame();
        const engine2d::Image picture = renderer_->capture();
        std::set<std::uint32_t> colours;
        for (std::size_t i = 0; i + 3 < picture.rgba.size() && colours.size() < 64; i += 4 * 97) {
            colours.insert(static_cast<std::uint32_t>(picture.rgba[i]) << 16 |
                           static_cast<std::uint32_t>(picture.rgba[i + 1]) << 8 |
                           picture.rgba[i + 2]);
        }
        EXPECT_GE(colours.size(), 8U) << name << " looks blank";
        const std::string file = outputDir_ + "/" + name + "_" + GetParam().suffix + ".png";
        EXPECT_TRUE(renderer_->savePng(file));
    }

    void tap(float x, float y) { world_->driver().tap(x, y); }

    std::unique_ptr<testing::TestWorld> world_;
    engine2d::SdlOffscreenRenderer* renderer_ = nullptr;
    std::string outputDir_;
};

TEST_P(TitleScreensTest, TitlePanelsAndStage) {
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

INSTANTIATE_TEST_SUITE_P(EnglishAndKorean, TitleScreensTest,
                         ::testing::Values(Language{"en_US", "gfx/game/en", "en"},
                                           Language{"ko_KR", "gfx/game/kor", "ko"}),
                         [](const auto& info) { return std::string(info.param.suffix); });

}  // namespace
}  // namespace gridora::e2e
