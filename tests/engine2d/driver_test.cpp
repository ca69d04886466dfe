#include <gtest/gtest.h>

#include "engine2d/render/null/NullRenderer.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/testing/Driver.h"

namespace {

using namespace engine2d;
using engine2d::testing::Driver;

TEST(DriverTest, AdvanceStepsWholeFramesAndTheRest) {
    Driver driver;
    Scene* scene = Scene::create();
    driver.runWithScene(scene);
    double seen = 0;
    int calls = 0;
    scene->schedule(
        [&](float dt) {
            seen += dt;
            ++calls;
        },
        0, "t");
    driver.advance(50.0f);
    EXPECT_EQ(calls, 3000);
    EXPECT_NEAR(seen, 50.0, 1e-3);
    driver.advance(0.025f);
    EXPECT_EQ(calls, 3002) << "one whole frame and a shorter one";
    EXPECT_NEAR(driver.clock().now(), 50.025 + Driver::FRAME, 1e-4);
}

TEST(DriverTest, FindsNodesByNameTagAndPredicateInDrawingOrder) {
    Driver driver;
    Scene* scene = Scene::create();
    driver.runWithScene(scene);
    Node* back = Node::create();
    Node* front = Node::create();
    Node* deep = Node::create();
    scene->addChild(front, 2, "front");
    scene->addChild(back, 1, 7);
    back->addChild(deep, 0, "deep");
    deep->setTag(7);
    EXPECT_EQ(driver.findByName("front"), front);
    EXPECT_EQ(driver.findByName("deep"), deep);
    EXPECT_EQ(driver.findByTag(7), back) << "depth first: the parent before its child";
    EXPECT_EQ(driver.findAll([](const Node& n) { return n.getTag() == 7; }).size(), 2u);
    EXPECT_EQ(driver.findByName("missing"), nullptr);
}

TEST(DriverTest, VisibleOnScreenNeedsTheWholeChainShownAndSomeOpacity) {
    Driver driver;
    Scene* scene = Scene::create();
    driver.runWithScene(scene);
    Node* parent = Node::create();
    Node* child = Node::create();
    scene->addChild(parent);
    parent->addChild(child);
    EXPECT_TRUE(Driver::isVisibleOnScreen(child));
    parent->setVisible(false);
    EXPECT_FALSE(Driver::isVisibleOnScreen(child));
    parent->setVisible(true);
    child->setOpacity(0);
    EXPECT_FALSE(Driver::isVisibleOnScreen(child));
    child->setOpacity(1);
    const RefPtr<Node> keep = child;
    child->removeFromParent();
    EXPECT_FALSE(Driver::isVisibleOnScreen(child)) << "off stage";
    EXPECT_FALSE(Driver::isVisibleOnScreen(nullptr));
}

TEST(DriverTest, DescribesASceneAsIndentedTextInDrawingOrder) {
    Driver driver;
    Scene* scene = Scene::create();
    scene->setName("title");
    driver.runWithScene(scene);
    Node* panel = Node::create();
    panel->setPosition(131, 60.5f);
    panel->setOpacity(0);
    scene->addChild(panel, 2, "panel");
    Node* button = Node::create();
    button->setVisible(false);
    panel->addChild(button, 0, 4);
    scene->addChild(Node::create(), 1, "background");
    EXPECT_EQ(driver.describe(), R"(title (0, 0)
  background (0, 0)
  panel (131, 60.5) opacity 0
    - #4 (0, 0) hidden
)");
}

TEST(DriverTest, EachDriverStartsWithAFreshDirector) {
    {
        Driver first;
        first.director().setContentScaleFactor(2);
        first.runWithScene(Scene::create());
    }
    Driver second;
    EXPECT_EQ(second.director().getRunningScene(), nullptr);
    EXPECT_EQ(second.director().getContentScaleFactor(), 1);
    EXPECT_EQ(second.renderer().framesDrawn(), 0);
}

}  // namespace
