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

// A new toast takes the place of the one showing, for its own whole duration.
TEST_F(ToastOverlayTest, ANewToastTakesThePlaceOfTheOneShowing) {
    overlay_->show("long", ToastLength::Long);
    EXPECT_EQ(overlay_->shownText(), "long");
    driver_.advance(ToastOverlay::kLongSeconds - 0.5f);
    overlay_->show("short", ToastLength::Short);
    EXPECT_EQ(overlay_->shownText(), "short");
    EXPECT_EQ(overlay_->getChildrenCount(), 1u);

    driver_.advance(ToastOverlay::kShortSeconds - 0.05f);
    EXPECT_EQ(overlay_->shownText(), "short") << "the first one's end does not take it away";
    driver_.advance(0.1f);
    EXPECT_EQ(overlay_->shownText(), "");
    EXPECT_EQ(overlay_->getChildrenCount(), 0u);
    driver_.advance(ToastOverlay::kLongSeconds);
    EXPECT_EQ(overlay_->shownText(), "") << "nothing was queued";
}

// Low on the screen, in the play scenes' bottom panel and clear of their boards, whatever the
// number of lines the phone's texts have.
TEST_F(ToastOverlayTest, SitsInTheBottomPanelsBand) {
    for (const char* text :
         {"2Player's turn\n", "The game was paused too long,\nso the match has ended.",
          "Wait for other players."}) {
        overlay_->show(text, ToastLength::Short);
        const engine2d::Node* box = overlay_->shownToast();
        ASSERT_NE(box, nullptr);
        const engine2d::Rect onScreen = box->getBoundingBox();
        EXPECT_GE(onScreen.getMinY(), 0) << text;
        EXPECT_LE(onScreen.getMaxY(), ToastOverlay::kBandTop) << text;
        EXPECT_NEAR(onScreen.getMidX(), 240, 0.5f) << text;
    }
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
