#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine2d/input/EventDispatcher.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Layer.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/testing/Driver.h"

namespace {

using namespace engine2d;
using engine2d::testing::Driver;
using Log = std::vector<std::string>;

class EventTest : public ::testing::Test {
protected:
    Driver driver;
    Scene* scene = nullptr;
    Log log;

    void SetUp() override {
        scene = Scene::create();
        driver.runWithScene(scene);
    }
    EventDispatcher& dispatcher() { return *driver.director().getEventDispatcher(); }

    // A node at `z` under `parent` with a one-by-one listener that logs every phase with `name`
    // and claims (and swallows, if asked) touches that begin.
    EventListenerTouchOneByOne* button(const std::string& name, Node* parent, int z, bool claims,
                                       bool swallows) {
        Node* node = Node::create();
        node->setName(name);
        parent->addChild(node, z);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallows);
        listener->onTouchBegan = [this, name, claims](Touch*, Event*) {
            log.push_back(name + ".began");
            return claims;
        };
        listener->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ".moved"); };
        listener->onTouchEnded = [this, name](Touch* t, Event*) {
            log.push_back(name + ".ended@" + std::to_string(static_cast<int>(t->getLocation().x)));
        };
        dispatcher().addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }
    EventListenerTouchAllAtOnce* layerListener(const std::string& name, Node* node) {
        auto* listener = EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this, name](const std::vector<Touch*>&, Event*) {
            log.push_back(name + ".began");
        };
        listener->onTouchesEnded = [this, name](const std::vector<Touch*>&, Event*) {
            log.push_back(name + ".ended");
        };
        dispatcher().addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }
};

TEST_F(EventTest, TheNodeDrawnOnTopHearsFirstAndASwallowingClaimEndsTheSearch) {
    Node* panel = Node::create();
    scene->addChild(panel, 1);
    button("below", scene, 0, false, false);
    button("top", panel, 5, false, false);
    button("behindPanel", panel, -1, false, false);
    auto* onPanel = button("onPanel", panel, 0, false, false);
    layerListener("layer", scene);

    driver.tap(10, 10);
    EXPECT_EQ(log, (Log{"top.began", "onPanel.began", "behindPanel.began", "below.began",
                        "layer.began", "layer.ended"}));
    log.clear();
    onPanel->onTouchBegan = [this](Touch*, Event*) {
        log.push_back("onPanel.claims");
        return true;
    };
    onPanel->setSwallowTouches(true);
    driver.press(10, 10);
    driver.move(20, 10);
    driver.release(30, 10);
    EXPECT_EQ(log, (Log{"top.began", "onPanel.claims", "onPanel.moved", "onPanel.ended@30"}));
}

// Drawn over every scene, so it hears before any of them, and only while it is installed.
TEST_F(EventTest, TheNotificationNodeHearsBeforeTheSceneOnTopOfIt) {
    button("scene", scene, 100, false, false);
    Node* overlay = Node::create();
    button("overlay", overlay, -1, false, false);
    driver.director().setNotificationNode(overlay);
    driver.tap(1, 1);
    EXPECT_EQ(log, (Log{"overlay.began", "scene.began"}));
    log.clear();
    driver.director().setNotificationNode(nullptr);
    driver.tap(1, 1);
    EXPECT_EQ(log, (Log{"scene.began"}));
}

TEST_F(EventTest, DrawingOrderFollowsReorderingAndAddedOrderForEqualZ) {
    button("first", scene, 0, false, false);
    button("second", scene, 0, false, false);
    driver.tap(1, 1);
    EXPECT_EQ(log, (Log{"second.began", "first.began"}));
    log.clear();
    scene->reorderChild(scene->getChildByName("first"), 1);
    driver.tap(1, 1);
    EXPECT_EQ(log, (Log{"first.began", "second.began"}));
}

TEST_F(EventTest, UnswallowedTouchesReachAllAtOnceListenersAndSwallowedOnesDoNot) {
    button("claimsOnly", scene, 1, true, false);
    layerListener("layer", scene);
    driver.tap(5, 5);
    EXPECT_EQ(log, (Log{"claimsOnly.began", "layer.began", "claimsOnly.ended@5", "layer.ended"}));
    log.clear();
    button("swallower", scene, 2, true, true);
    driver.tap(5, 5);
    EXPECT_EQ(log, (Log{"swallower.began", "swallower.ended@5"}));
}

TEST_F(EventTest, DisabledListenersAndListenersOfNodesOffStageHearNothing) {
    auto* off = button("off", scene, 2, true, true);
    off->setEnabled(false);
    Node* loose = Node::create();
    auto* detached = EventListenerTouchOneByOne::create();
    detached->onTouchBegan = [this](Touch*, Event*) {
        log.push_back("detached");
        return true;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(detached, loose);
    button("on", scene, 1, true, true);
    driver.tap(1, 1);
    EXPECT_EQ(log, (Log{"on.began", "on.ended@1"}));
    off->setEnabled(true);
    log.clear();
    driver.tap(1, 1);
    EXPECT_EQ(log, (Log{"off.began", "off.ended@1"}));
}

TEST_F(EventTest, AListenerRemovedDuringDispatchIsSkippedAndOneAddedWaitsForTheNextTouch) {
    auto* lower = button("lower", scene, 0, false, false);
    auto* upper = EventListenerTouchOneByOne::create();
    Node* upperNode = Node::create();
    scene->addChild(upperNode, 1);
    upper->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("upper.began");
        dispatcher().removeEventListener(lower);
        dispatcher().removeEventListener(upper);
        button("added", scene, 2, false, false);
        return false;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(upper, upperNode);
    driver.tap(1, 1);
    EXPECT_EQ(log, (Log{"upper.began"}));
    log.clear();
    driver.tap(1, 1);
    EXPECT_EQ(log, (Log{"added.began"}));
    EXPECT_EQ(dispatcher().getListenerCount(), 1u);
}

TEST_F(EventTest, ANodeRemovedInsideItsOwnHandlerLivesUntilItReturnsAndTakesItsListener) {
    Node* node = Node::create();
    scene->addChild(node);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [node](Touch*, Event*) {
        node->removeFromParent();  // the scene held the only reference
        node->setName("still alive");
        return true;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(listener, node);
    driver.frame();  // the pool lets go of its reference
    driver.press(1, 1);
    driver.release(1, 1);
    EXPECT_EQ(dispatcher().getListenerCount(), 0u);
    EXPECT_EQ(dispatcher().getActiveTouchCount(), 0u);
}

TEST_F(EventTest, AClaimedTouchEndsAtTheListenerEvenIfItWasSwitchedOffMeanwhile) {
    auto* claim = button("claim", scene, 0, true, true);
    driver.press(1, 1);
    claim->setEnabled(false);
    driver.release(2, 2);
    EXPECT_EQ(log, (Log{"claim.began"})) << "a switched-off listener hears nothing";
    claim->setEnabled(true);
    log.clear();
    driver.move(3, 3);
    EXPECT_TRUE(log.empty()) << "the finished touch is not its any more";
}

TEST_F(EventTest, ATouchThatEndsWhileInputIsOffIsNoLongerClaimed) {
    bool claim = true;
    Node* node = Node::create();
    scene->addChild(node);
    // Kept as a member would be, by a retaining pointer to the listener's own type.
    const RefPtr<EventListenerTouchOneByOne> listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch*, Event*) { return claim; };
    listener->onTouchMoved = [this](Touch*, Event*) { log.emplace_back("moved"); };
    listener->onTouchCancelled = [this](Touch*, Event*) { log.emplace_back("cancelled"); };
    dispatcher().addEventListenerWithSceneGraphPriority(listener.get(), node);
    driver.press(1, 1);
    dispatcher().setEnabled(false);
    driver.release(1, 1);
    dispatcher().setEnabled(true);
    claim = false;
    for (int i = 0; i < 20; ++i) {  // new touches are free to reuse the old one's memory
        driver.press(2, 2);
        driver.move(3, 3);
        driver.release(3, 3);
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(EventTest, AFingerThatBeginsAgainCancelsItsUnfinishedTouch) {
    auto* canceller = EventListenerTouchOneByOne::create();
    canceller->onTouchBegan = [](Touch*, Event*) { return true; };
    canceller->onTouchCancelled = [this](Touch* t, Event*) {
        log.push_back("cancelled@" + std::to_string(static_cast<int>(t->getLocation().x)));
    };
    Node* top = Node::create();
    scene->addChild(top, 1);
    dispatcher().addEventListenerWithSceneGraphPriority(canceller, top);
    dispatcher().dispatchTouch(EventTouch::EventCode::BEGAN, 0, Vec2(5, 5));
    dispatcher().dispatchTouch(EventTouch::EventCode::BEGAN, 0, Vec2(9, 9));
    EXPECT_EQ(log, (Log{"cancelled@5"}));
    EXPECT_EQ(dispatcher().getActiveTouchCount(), 1u);
}

TEST_F(EventTest, TheBackKeyReachesEveryKeyboardListenerPressedAndReleasedUnlessStopped) {
    for (const std::string name : {"scene", "popup"}) {
        Node* node = Node::create();
        scene->addChild(node, name == "popup" ? 1 : 0);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this, name](KeyCode key, Event*) {
            if (key == KeyCode::BACK) {
                log.push_back(name + ".down");
            }
        };
        keys->onKeyReleased = [this, name](KeyCode, Event* event) {
            log.push_back(name + ".up");
            if (name == "popup" && log.size() > 4) {
                event->stopPropagation();
            }
        };
        dispatcher().addEventListenerWithSceneGraphPriority(keys, node);
    }
    driver.backKey();
    EXPECT_EQ(log, (Log{"popup.down", "scene.down", "popup.up", "scene.up"}));
    driver.backKey();
    EXPECT_EQ(log.back(), "popup.up");
}

TEST_F(EventTest, FramePixelsAreStretchedOntoTheDesignArea) {
    Director& director = driver.director();
    director.setFrameSize(1080, 1920);
    const Vec2 p = director.convertFrameToDesign(Vec2(540, 0));
    EXPECT_FLOAT_EQ(p.x, 240);
    EXPECT_FLOAT_EQ(p.y, 800);
    const Vec2 q = director.convertFrameToDesign(Vec2(1080, 1920));
    EXPECT_FLOAT_EQ(q.x, 480);
    EXPECT_FLOAT_EQ(q.y, 0);
    button("b", scene, 0, true, true);
    director.handleTouch(EventTouch::EventCode::BEGAN, 3, Vec2(108, 960));
    director.handleTouch(EventTouch::EventCode::ENDED, 3, Vec2(108, 960));
    EXPECT_EQ(log, (Log{"b.began", "b.ended@48"}));
}

}  // namespace
