#include "apps/desktop/toast_overlay.h"

#include <gtest/gtest.h>

#include "engine2d/scene/Director.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/testing/Driver.h"

namespace gridora::desktop {
namespace {

class ToastOverlayTest : public ::testing::Test {
protected:
    ToastOverlayTest() {
        overlay_ = ToastOverlay::create();
        driver_.director().setNotificationNode(overlay_);
        driver_.runWithScene(engine2d::Scene::create());
    }

    engine2d::testing::Driver driver_;
    ToastOverlay* overlay_;
};

TEST_F(ToastOverlayTest, ShowsEachToastForItsDurationInTurn) {
    overlay_->show("short", ToastLength::Short);
    overlay_->show("long", ToastLength::Long);
    overlay_->show("last", ToastLength::Short);
    EXPECT_EQ(overlay_->shownText(), "short");
    EXPECT_EQ(overlay_->getChildrenCount(), 1u);

    driver_.advance(ToastOverlay::kShortSeconds - 0.05f);
    EXPECT_EQ(overlay_->shownText(), "short");
    driver_.advance(0.1f);
    EXPECT_EQ(overlay_->shownText(), "long");
    EXPECT_EQ(overlay_->getChildrenCount(), 1u);

    driver_.advance(ToastOverlay::kLongSeconds - 0.1f);
    EXPECT_EQ(overlay_->shownText(), "long");
    driver_.advance(0.1f);
    EXPECT_EQ(overlay_->shownText(), "last");

    driver_.advance(ToastOverlay::kShortSeconds);
    EXPECT_EQ(overlay_->shownText(), "");
    EXPECT_EQ(overlay_->getChildrenCount(), 0u);
}

TEST_F(ToastOverlayTest, StaysOverTheNextScene) {
    overlay_->show("Wait for other players.", ToastLength::Short);
    driver_.director().replaceScene(engine2d::Scene::create());
    driver_.advance(0.5f);
    EXPECT_EQ(overlay_->shownText(), "Wait for other players.");
    ASSERT_EQ(overlay_->getChildrenCount(), 1u);
    EXPECT_EQ(overlay_->getChildren()[0]->getOpacity(), 255);
}

}  // namespace
}  // namespace gridora::desktop
