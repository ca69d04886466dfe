#include "engine2d/scene/ClippingRectangleNode.h"
#include "engine2d/scene/Scale9Sprite.h"
#include "engine2d/scene/ScrollView.h"
#include "engine2d/scene/Sprite.h"
#include "tests/engine2d/scene/SceneFixture.h"

namespace engine2d {
namespace {

using Scale9SpriteTest = testing_support::SceneFixture;
using ScrollViewTest = testing_support::SceneFixture;

TEST_F(Scale9SpriteTest, CornersKeepTheirSizeAndTheMiddleStretches) {
    writePicture("common/popup.png", 48, 48, 0xffffffff);
    Scale9Sprite* panel = Scale9Sprite::create("common/popup.png", Rect(21, 21, 6, 6));
    ASSERT_NE(panel, nullptr);
    panel->setPreferredSize(Size(480, 300));
    panel->setAnchorPoint(Vec2(0, 0));
    scene->addChild(panel);
    const auto& quads = drawn();
    ASSERT_EQ(quads.size(), 9u);
    // Row by row from the top of the picture: the top-left corner, then the top edge...
    EXPECT_EQ(quads[0].quad.source, Rect(0, 0, 21, 21));
    EXPECT_EQ(quads[0].quad.local, Rect(0, 279, 21, 21));
    EXPECT_EQ(quads[1].quad.source, Rect(21, 0, 6, 21));
    EXPECT_EQ(quads[1].quad.local, Rect(21, 279, 438, 21));
    EXPECT_EQ(quads[4].quad.local, Rect(21, 21, 438, 258));  // the centre
    EXPECT_EQ(quads[8].quad.source, Rect(27, 27, 21, 21));
    EXPECT_EQ(quads[8].quad.local, Rect(459, 0, 21, 21));

    panel->setPreferredSize(Size(21, 300));  // narrower than both corners: they share it
    EXPECT_EQ(drawn()[0].quad.local, Rect(0, 279, 10.5f, 21));
    EXPECT_EQ(Scale9Sprite::create("missing.png", Rect()), nullptr);
}

TEST_F(Scale9SpriteTest, ClippingLimitsChildrenToTheRegionOnScreen) {
    writePicture("a.png", 10, 10, 0xffffffff);
    auto* clip = ClippingRectangleNode::create(Rect(0, 0, 50, 20));
    clip->setPosition(100, 100);
    clip->setScale(2);
    clip->addChild(Sprite::create("a.png"));
    scene->addChild(clip);
    scene->addChild(Sprite::create("a.png"));
    const auto& quads = drawn();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].clip, Rect(100, 100, 100, 40));
    EXPECT_EQ(quads[1].clip, Rect(0, 0, 480, 800));
}

class TermsPanel : public ScrollViewTest {
protected:
    // The layout of the terms panels: a 438 x 258 view at (21, 21) holding a column of boxes.
    void build(int boxes, float boxHeight) {
        writePicture("line.png", 438, 1, 0xffffffff);
        view = ScrollView::create(Size(438, 258));
        view->setPosition(21, 21);
        view->setBounceEnabled(true);
        for (int i = 0; i < boxes; ++i) {
            Sprite* line = Sprite::create("line.png");
            line->setScaleY(boxHeight);
            line->setAnchorPoint(Vec2(0.5f, 0));
            line->setPosition(219, boxHeight * static_cast<float>(i));
            view->addChild(line);
        }
        view->setInnerContainerSize(Size(438, boxHeight * static_cast<float>(boxes)));
        view->setContentOffset(Vec2(0, 258 - boxHeight * static_cast<float>(boxes)));
        scene->addChild(view);
    }

    void drag(float fromY, float toY, int steps) {
        driver.press(200, fromY);
        for (int i = 1; i <= steps; ++i) {
            driver.move(200, fromY + (toY - fromY) * static_cast<float>(i) / steps);
            driver.frame();
        }
        driver.release(200, toY);
    }

    ScrollView* view = nullptr;
};

TEST_F(TermsPanel, StartsAtTheTopAndScrollsWithTheFingerWithinTheContent) {
    build(10, 100);
    EXPECT_EQ(view->getContentOffset().y, -742);
    EXPECT_EQ(view->getTopOffsetY(), -742);
    EXPECT_EQ(view->getBottomOffsetY(), 0);

    drag(100, 200, 4);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -642);
    driver.advance(3);  // the flick runs out
    float settled = view->getContentOffset().y;
    EXPECT_GT(settled, -642);
    EXPECT_LE(settled, 0);
    driver.advance(1);
    EXPECT_EQ(view->getContentOffset().y, settled);

    for (const auto& q : drawn()) {
        if (q.quad.texture) {
            EXPECT_EQ(q.clip, Rect(21, 21, 438, 258));
        }
    }
}

TEST_F(TermsPanel, PullingBeyondTheTopStretchesAndSpringsBack) {
    build(10, 100);
    drag(200, 100, 2);                                       // down: beyond the top
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -742 - 50);  // at half the finger's speed
    driver.advance(1);
    EXPECT_EQ(view->getContentOffset().y, -742);

    view->setBounceEnabled(false);
    drag(200, 100, 2);
    EXPECT_EQ(view->getContentOffset().y, -742);
}

TEST_F(TermsPanel, TheBarShowsWhereTheWindowIsAndTouchesOutsideAreNotTaken) {
    build(10, 100);
    Rect atTop = view->getScrollBarRect();
    EXPECT_EQ(atTop.origin.x, 438 - 2 - 4);
    EXPECT_EQ(atTop.size.width, 4);
    EXPECT_FLOAT_EQ(atTop.getMaxY(), 258 - 2);
    view->setContentOffset(Vec2(0, 0));
    EXPECT_FLOAT_EQ(view->getScrollBarRect().getMinY(), 2);
    EXPECT_FLOAT_EQ(view->getScrollBarRect().size.height, 254 * 258 / 1000.0f);

    drag(500, 600, 2);  // above the view
    EXPECT_EQ(view->getContentOffset().y, 0);

    build(1, 100);  // shorter than the window: no bar, no scrolling
    EXPECT_EQ(view->getScrollBarRect().size.height, 0);
    EXPECT_EQ(view->getContentOffset().y, 158);
}

}  // namespace
}  // namespace engine2d
