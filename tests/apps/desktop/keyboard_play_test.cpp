#include "apps/desktop/keyboard_play.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine2d/scene/Director.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/testing/Driver.h"
#include "gridora/app/app_manager.h"
#include "gridora/engines/grd_engine.h"
#include "gridora/engines/omok_board.h"
#include "gridora/play/game_data.h"
#include "gridora/play/omok_ai_thread.h"
#include "gridora/play/p3_omok_ai_thread.h"
#include "gridora/play/play3_scene.h"
#include "gridora/play/play_scene.h"
#include "gridora/testing/test_world.h"

namespace gridora::desktop {
namespace {

// Whole games played with the keys alone, in a test world on the null renderer, in a window of
// the game's shape and in one of another shape, letterboxed as the desktop window is.
class KeyboardPlayTest : public ::testing::TestWithParam<engine2d::Size> {
protected:
    void SetUp() override {
        world_ = std::make_unique<testing::TestWorld>(testing::TestWorld::Options{
            .assetsRoot = GRIDORA_ASSETS_DIR, .searchPaths = {"gfx/game/small", "gfx/game/en"}});
        driver_ = &world_->driver();
        engine2d::Director& director = driver_->director();
        director.setFrameSize(GetParam().width, GetParam().height);
        director.setDesignResolutionSize(480, 800, engine2d::ResolutionPolicy::SHOW_ALL);
        AppManager::sharedAppManager()->playSettings.firstMove = true;
    }

    void TearDown() override {
        world_.reset();
        OmokAiThread::setThinkDelayScale(1);
    }

    template <class Scene>
    Scene* layerOf() const {
        for (const auto& child : driver_->director().getRunningScene()->getChildren()) {
            if (auto* layer = dynamic_cast<Scene*>(child.get())) {
                return layer;
            }
        }
        return nullptr;
    }

    template <class Done>
    void stepUntil(Done done, float seconds) {
        for (float t = 0; t < seconds && !done(); t += engine2d::testing::Driver::FRAME) {
            driver_->frame();
        }
    }

    // A press and release of the key.
    void press(PlayKey key) {
        keys_.keyDown(key, false);
        keys_.keyUp(key);
    }
    void press(PlayKey key, int times) {
        for (int i = 0; i < times; ++i) {
            press(key);
        }
    }

    bool visible(const std::string& name) const {
        const engine2d::Node* node = driver_->find([&](const engine2d::Node& n) {
            return n.getName() == name && engine2d::testing::Driver::isVisibleOnScreen(&n);
        });
        return node != nullptr;
    }

    std::unique_ptr<testing::TestWorld> world_;
    engine2d::testing::Driver* driver_ = nullptr;
    KeyboardPlay keys_;
};

TEST_P(KeyboardPlayTest, NoBoardNoKeys) {
    EXPECT_FALSE(keys_.keyDown(PlayKey::Up, false));
    EXPECT_FALSE(keys_.keyDown(PlayKey::Act, false));
}

// The computer stalls, so its turns pass at its deadline; the player's crosses go along row 7
// from column 3, the keys starting on the centre, (7, 7).
TEST_P(KeyboardPlayTest, FiveInARowToAWin) {
    OmokAiThread::setThinkDelayScale(1e9);
    PlayScene::m_gamemode = 0;
    driver_->runWithScene(PlayScene::scene());
    PlayScene* scene = layerOf<PlayScene>();
    ASSERT_NE(scene, nullptr);
    GameData& game = *scene->getGameData();
    stepUntil([&] { return game.state == kStatePlaying; }, 5.0F);

    // Held, an arrow drags the finger: the cross-hair shows and nothing is selected yet.
    ASSERT_TRUE(keys_.keyDown(PlayKey::Left, false));
    keys_.keyDown(PlayKey::Left, true);
    driver_->frame();
    EXPECT_TRUE(visible("game/bar_1.png"));
    EXPECT_FALSE(visible("preview_x"));
    keys_.keyDown(PlayKey::Left, true);
    keys_.keyDown(PlayKey::Left, true);
    keys_.keyUp(PlayKey::Left);
    driver_->frame();
    EXPECT_FALSE(visible("game/bar_1.png"));
    EXPECT_TRUE(visible("preview_x")) << "let go, the cell is selected";
    EXPECT_EQ(scene->getSelection().column, 3);
    EXPECT_EQ(scene->getSelection().row, 7);

    for (int column = 3; column <= 7; ++column) {
        if (column > 3) {
            press(PlayKey::Right);
        }
        press(PlayKey::Act);
        ASSERT_EQ(O_get_point(7, column), kStoneFirst) << column;
        if (game.state != kStatePlaying) {
            break;
        }
        driver_->frame(OmokAiThread::kTiming.deadlineSeconds - 0.05F);
        stepUntil([&] { return game.turn == game.my->stone; }, 1.0F);
        ASSERT_EQ(game.turn, game.my->stone);
        driver_->advance(0.25F);
    }
    EXPECT_EQ(game.state, kStateClosingSingle);
    EXPECT_TRUE(game.won);
    // Space on the result screen taps where the OK button is: nothing there takes it.
    keys_.keyDown(PlayKey::Act, false);
    EXPECT_EQ(game.moveCount, 5);
}

// Two players on the small board: the arrows move the highlight, Enter places under it.
TEST_P(KeyboardPlayTest, NoughtsAndCrossesToAWin) {
    Play3Scene::m_gamemode = 1;
    driver_->runWithScene(Play3Scene::scene());
    Play3Scene* scene = layerOf<Play3Scene>();
    ASSERT_NE(scene, nullptr);
    GameData& game = *scene->getGameData();
    GrdEngine& board = *scene->getEngine();
    stepUntil([&] { return game.state == kStatePlaying; }, 5.0F);
    const auto next = [&] { driver_->advance(0.25F); };

    press(PlayKey::Act);  // the centre
    EXPECT_EQ(board.O_get_point(1, 1), kStoneFirst);
    next();
    press(PlayKey::Down);
    EXPECT_TRUE(visible("game/three_cursor.png")) << "the highlight on (0, 1)";
    press(PlayKey::Act);
    EXPECT_EQ(board.O_get_point(0, 1), kStoneSecond);
    next();
    press(PlayKey::Up);
    EXPECT_FALSE(visible("game/three_cursor.png")) << "no highlight on a taken cell";
    press(PlayKey::Left);
    press(PlayKey::Act);
    EXPECT_EQ(board.O_get_point(1, 0), kStoneFirst);
    next();
    press(PlayKey::Down);
    press(PlayKey::Act);
    EXPECT_EQ(board.O_get_point(0, 0), kStoneSecond);
    next();
    press(PlayKey::Up);
    press(PlayKey::Right, 2);
    press(PlayKey::Act);
    EXPECT_EQ(board.O_get_point(1, 2), kStoneFirst);
    EXPECT_EQ(game.state, kStateClosingVersus);
    EXPECT_TRUE(game.won) << "the first player's row";
}

INSTANTIATE_TEST_SUITE_P(Windows, KeyboardPlayTest,
                         ::testing::Values(engine2d::Size(480, 800), engine2d::Size(1400, 1300)),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });

}  // namespace
}  // namespace gridora::desktop
