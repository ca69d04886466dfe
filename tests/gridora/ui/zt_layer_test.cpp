#include "gridora/ui/zt_layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine2d/action/ActionInterval.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/scene/Transition.h"
#include "engine2d/testing/Driver.h"

namespace gridora {
namespace {

using engine2d::Event;
using engine2d::KeyCode;
using engine2d::Scene;
using engine2d::Touch;
using engine2d::Vec2;

// Counts what reaches its handlers and logs its leaving the scene graph.
class RecordingLayer : public ZtLayer {
public:
    static RecordingLayer* create(const std::string& name, std::vector<std::string>* exits) {
        auto* layer = new RecordingLayer(name, exits);
        return engine2d::autoreleased(layer, layer->init());
    }

    int touches = 0;
    int keys = 0;

protected:
    void onTouchesBegan(const std::vector<Touch*>& /*touches*/, Event* /*event*/) override {
        ++touches;
    }
    void onKeyReleased(KeyCode /*key*/, Event* /*event*/) override { ++keys; }
    void onExit() override {
        ZtLayer::onExit();
        if (exits_ != nullptr) {
            exits_->push_back(getName());
        }
    }

private:
    RecordingLayer(const std::string& name, std::vector<std::string>* exits) : exits_(exits) {
        setName(name);
    }
    std::vector<std::string>* exits_;
};

class ZtLayerTest : public ::testing::Test {
protected:
    ZtLayerTest() {
        Scene* scene = Scene::create();
        root = RecordingLayer::create("scene", &exits);
        scene->addChild(root);
        driver.runWithScene(scene);
    }

    RecordingLayer* layer(const std::string& name) { return RecordingLayer::create(name, &exits); }

    // "name:on" or "name:off" per layer, both switches agreeing, "name:mixed" otherwise.
    static std::string switches(const std::vector<ZtLayer*>& layers) {
        std::string text;
        for (const ZtLayer* l : layers) {
            const bool touch = l->isTouchEnabled();
            const bool key = l->isKeyEnabled();
            text += (text.empty() ? "" : " ") + l->getName() + ":" +
                    (touch != key ? "mixed"
                     : touch      ? "on"
                                  : "off");
        }
        return text;
    }

    std::vector<std::string> exits;  // outlives the driver, whose end makes the layers leave
    engine2d::testing::Driver driver;
    RecordingLayer* root = nullptr;
};

TEST_F(ZtLayerTest, AModalLayerSwitchesTheLayersBelowOffUntilItGoes) {
    RecordingLayer* popup = layer("popup");
    root->addLayer(popup, true, 0);
    EXPECT_EQ(switches({root, popup}), "scene:off popup:on");
    EXPECT_EQ(popup->getParentLayer(), root);

    // The switches are what the engine's dispatcher asks: the covered layer hears nothing.
    driver.tap(240, 400);
    driver.backKey();
    EXPECT_EQ(root->touches + root->keys, 0);
    EXPECT_EQ(popup->touches, 1);
    EXPECT_EQ(popup->keys, 1);

    EXPECT_TRUE(root->removeLayer(popup));
    EXPECT_EQ(switches({root}), "scene:on");
    EXPECT_EQ(root->getChildrenCount(), 0u);
    driver.tap(240, 400);
    EXPECT_EQ(root->touches, 1);
}

TEST_F(ZtLayerTest, ModalChainsSwitchEachLayerByTheEntryAboveIt) {
    RecordingLayer* a = layer("A");
    RecordingLayer* b = layer("B");
    root->addLayer(a, true, 0);
    root->addLayer(b, true, 0);
    EXPECT_EQ(switches({root, a, b}), "scene:off A:off B:on");
    root->removeLayer(b);
    EXPECT_EQ(switches({root, a}), "scene:off A:on");
    root->removeLayer(a);
    EXPECT_EQ(switches({root}), "scene:on");

    // Non-modal A, modal B, non-modal C: the scene follows only the flag of the oldest entry.
    RecordingLayer* c = layer("C");
    a = layer("A");
    b = layer("B");
    root->addLayer(a, false, 0);
    EXPECT_EQ(switches({root, a}), "scene:on A:on");
    root->addLayer(b, true, 0);
    root->addLayer(c, false, 0);
    EXPECT_EQ(switches({root, a, b, c}), "scene:off A:off B:on C:on");
    root->removeLayer(c);
    EXPECT_EQ(switches({root, a, b}), "scene:on A:off B:on");
}

TEST_F(ZtLayerTest, RemovingAnUnknownLayerOnlyRecomputesTheSwitches) {
    RecordingLayer* stranger = layer("stranger");
    root->setTouchEnabled(false);
    EXPECT_FALSE(root->removeLayer(stranger));  // no child layers: nothing happens
    EXPECT_EQ(switches({root}), "scene:mixed");

    RecordingLayer* a = layer("A");
    root->addLayer(a, false, 0);
    a->setKeyEnabled(false);
    EXPECT_TRUE(root->removeLayer(stranger));
    EXPECT_EQ(switches({root, a}), "scene:on A:on");
    EXPECT_EQ(a->getParent(), root);
}

TEST_F(ZtLayerTest, RemovalsQueuedInOneFrameHappenTogetherInQueuedOrder) {
    RecordingLayer* a = layer("A");
    RecordingLayer* b = layer("B");
    root->addLayer(a, true, 0);
    root->addLayer(b, true, 0);
    EXPECT_TRUE(root->removeLayerLater(b));
    EXPECT_TRUE(root->removeLayerLater(a));
    EXPECT_EQ(root->getChildrenCount(), 2u);  // still there until the timer's tick

    driver.frame();
    EXPECT_EQ(exits, (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(root->getChildrenCount(), 0u);
    EXPECT_EQ(switches({root}), "scene:on");

    driver.advance(1);  // the one-shot timer does not come back
    EXPECT_EQ(exits.size(), 2u);
}

TEST_F(ZtLayerTest, UpLayerModalNeedsAModalEntry) {
    EXPECT_FALSE(root->isUpLayerExistAndModal());
    root->addLayer(layer("A"), false, 0);
    EXPECT_FALSE(root->isUpLayerExistAndModal());
    RecordingLayer* b = layer("B");
    root->addLayer(b, true, 0);
    EXPECT_TRUE(root->isUpLayerExistAndModal());
    root->removeLayer(b);
    EXPECT_FALSE(root->isUpLayerExistAndModal());
}

TEST_F(ZtLayerTest, AChildLayerRemovedAnotherWayLeavesNoDanglingEntry) {
    engine2d::RefPtr<RecordingLayer> a = layer("A");
    RecordingLayer* b = layer("B");
    root->addLayer(a.get(), true, 0);
    root->addLayer(b, false, 0);
    a->removeFromParent();
    a.reset();  // destroyed while its entry would still be in the list
    driver.frame();
    EXPECT_TRUE(root->removeLayer(b));
    EXPECT_EQ(switches({root}), "scene:on");
    EXPECT_FALSE(root->isUpLayerExistAndModal());
}

TEST_F(ZtLayerTest, PauseStopsEveryDescendantButNotTheNodeItself) {
    RecordingLayer* child = layer("child");
    auto* grandchild = engine2d::Node::create();
    root->addChild(child);
    child->addChild(grandchild);
    int ticks = 0;
    grandchild->schedule([&ticks](float) { ++ticks; }, 0, "tick");
    for (engine2d::Node* node : std::vector<engine2d::Node*>{root, child, grandchild}) {
        node->runAction(engine2d::MoveBy::create(1, Vec2(100, 0)));
    }

    childAllPauseActionScheduler(root);
    driver.advance(0.5f);
    EXPECT_NEAR(root->getPositionX(), 50, 0.01);
    EXPECT_NEAR(child->getPositionX(), 0, 0.01);
    EXPECT_NEAR(grandchild->getPositionX(), 0, 0.01);
    EXPECT_EQ(ticks, 0);

    childAllResumeActionScheduler(root);
    driver.advance(0.5f);
    EXPECT_NEAR(child->getPositionX(), 50, 0.01);
    EXPECT_NEAR(grandchild->getPositionX(), 50, 0.01);
    EXPECT_GT(ticks, 0);

    childAllPauseActionScheduler(nullptr);  // does nothing
}

TEST_F(ZtLayerTest, ALeavingLayerIsInactiveFromTheStartOfItsTransition) {
    const engine2d::RefPtr<RecordingLayer> leaving = root;  // outlives its scene
    EXPECT_TRUE(leaving->isActive());
    Scene* next = Scene::create();
    RecordingLayer* nextLayer = layer("next");
    next->addChild(nextLayer);
    driver.director().replaceScene(engine2d::TransitionFade::create(0.5f, next));
    driver.frame();
    EXPECT_FALSE(leaving->isActive());
    EXPECT_TRUE(nextLayer->isActive());  // visible, although its transition still runs
    driver.advance(1);
    EXPECT_TRUE(nextLayer->isActive());
    EXPECT_FALSE(leaving->isRunning());
    EXPECT_FALSE(leaving->isActive());
}

}  // namespace
}  // namespace gridora
