// The stage selection: the levels as the save record opens them, the points of each level and
// mark, and the way back.

#include <climits>
#include <string>

#include "engine2d/scene/Label.h"
#include "gridora/menus/stage_scene.h"
#include "gridora/play/play_scene.h"
#include "tests/gridora/menus/title_world.h"

namespace gridora::menus_test {
namespace {

class StageSceneTest : public TitleWorld {
protected:
    void openStage(int32_t cleared) {
        app().getSaveData().setSingleClearLv(cleared);
        show(StageScene::scene());
        stage_ = dynamic_cast<StageScene*>(app().getMainLayer());
        ASSERT_NE(stage_, nullptr);
    }

    std::string label(const std::string& name) const {
        const auto* text = dynamic_cast<engine2d::Label*>(driver().findByName(name));
        return text != nullptr ? text->getString() : "<none>";
    }

    void tapPanel(int level) {
        const engine2d::Vec2 at = stage_->getPanel(level)->convertToWorldSpaceAR(engine2d::Vec2());
        driver().tap(at.x, at.y);
    }

    StageScene* stage_ = nullptr;
};

TEST(StageClearedLevel, IsHeldBetweenNoneAndTheLastLevel) {
    const int32_t cases[][2] = {{INT_MIN, -1}, {-7, -1}, {-1, -1}, {0, 0},
                                {5, 5},        {8, 8},   {9, 8},   {INT_MAX, 8}};
    for (const auto& [stored, taken] : cases) {
        EXPECT_EQ(StageScene::clearedLevel(stored), taken) << stored;
    }
}

TEST_F(StageSceneTest, PanelsLabelsLocksAndTheMarkerStandWhereTheyBelong) {
    openStage(3);
    for (int level = 0; level < StageScene::kLevels; ++level) {
        const TouchSprite* panel = stage_->getPanel(level);
        EXPECT_EQ(panel->getTag(), level);
        const int row = level / 3;
        const int column = level % 3;
        EXPECT_EQ(panel->getPosition(), engine2d::Vec2(103.0F + 138.0F * static_cast<float>(column),
                                                       577.0F - 112.0F * static_cast<float>(row)));
        bool locked = false;
        std::string caption;
        for (const auto& child : panel->getChildren()) {
            locked |= child->getName() == "stage/lock.png";
            if (const auto* text = dynamic_cast<const engine2d::Label*>(child.get())) {
                caption = text->getString();
            }
        }
        EXPECT_EQ(caption, "x" + std::to_string(level + 1));
        EXPECT_EQ(locked, level > 4) << level;
        EXPECT_EQ(panel->isEnabled(), level <= 4) << level;
    }
    EXPECT_EQ(stage_->getSelectedLevel(), 4);
    EXPECT_EQ(stage_->getMarker()->getPosition(), engine2d::Vec2(241, 467));
    EXPECT_EQ(label("total"), "0");

    tapPanel(6);  // locked
    EXPECT_EQ(stage_->getSelectedLevel(), 4);
    tapPanel(1);
    EXPECT_EQ(stage_->getSelectedLevel(), 1);
    EXPECT_EQ(stage_->getMarker()->getPosition(), engine2d::Vec2(241, 579));
}

TEST_F(StageSceneTest, EachLevelShowsItsPointsWithXAndDoubledWithO) {
    const int32_t points[StageScene::kLevels] = {100, 200, 300, 500, 1000, 2000, 3000, 5000, 10000};
    openStage(8);
    for (int level = 0; level < StageScene::kLevels; ++level) {
        tapPanel(level);
        EXPECT_EQ(label("points_x"), std::to_string(points[level]) + "P");
        EXPECT_EQ(label("points_o"), std::to_string(2 * points[level]) + "P");
    }
}

TEST_F(StageSceneTest, TheTotalShowsWithSeparators) {
    app().getSaveData().setSingleWinPoint(1234567);
    openStage(-1);
    EXPECT_EQ(label("total"), "1,234,567");
}

TEST_F(StageSceneTest, StartHandsTheLevelAndMarkToTheGame) {
    openStage(8);
    tapPanel(5);
    driver().tap(335, 186);  // O
    driver().tap(240, 53);
    EXPECT_EQ(app().playSettings.level, 5);
    EXPECT_FALSE(app().playSettings.firstMove) << "O moves second";
    driver().tap(146, 186);  // X again, before the fade ends
    EXPECT_TRUE(leavesFor<PlayScene>());
}

TEST_F(StageSceneTest, TheBackKeyWaitsHalfASecondWithTheButtonsOff) {
    openStage(-1);
    host().clearCalls();
    driver().backKey();
    EXPECT_FALSE(stage_->isTouchEnabled());
    driver().advance(0.45F);
    EXPECT_EQ(app().getMainLayer(), stage_);
    driver().advance(0.1F);
    EXPECT_TRUE(leavesFor<TitleScene>());
    EXPECT_EQ(calls(host::methods::kShowAd), 2U) << "the stage's own, then the title's";
}

}  // namespace
}  // namespace gridora::menus_test
