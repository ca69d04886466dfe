#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine2d/action/ActionInterval.h"
#include "engine2d/render/null/NullRenderer.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Layer.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/testing/Driver.h"

namespace {

using namespace engine2d;
using engine2d::testing::Driver;

class NodeTest : public ::testing::Test {
protected:
    Driver driver;
    Scene* scene = nullptr;

    void SetUp() override {
        scene = Scene::create();
        driver.runWithScene(scene);
    }

    static Node* named(const std::string& name, Node* parent, int z = 0) {
        Node* node = Node::create();
        node->setName(name);
        parent->addChild(node, z);
        return node;
    }
    static std::string childNames(const Node* parent) {
        std::string names;
        for (const auto& child : parent->getChildren()) {
            names += child->getName();
        }
        return names;
    }
};

TEST_F(NodeTest, ChildrenSortByZThenByArrivalAndReorderMovesToTheEndOfItsZ) {
    Node* root = named("", scene);
    named("a", root, 1);
    named("b", root, 0);
    Node* c = named("c", root, 1);
    named("d", root, -1);
    named("e", root, 0);
    EXPECT_EQ(childNames(root), "dbeac");
    root->reorderChild(c, 0);
    EXPECT_EQ(childNames(root), "dbeca");
    root->reorderChild(root->getChildByName("b"), 0);
    EXPECT_EQ(childNames(root), "decba");
}

TEST_F(NodeTest, TransformsFollowAnchorScaleRotationAndTheParentChain) {
    Node* parent = named("p", scene);
    parent->setPosition(100, 200);
    parent->setScale(2);
    Node* child = named("c", parent);
    child->setContentSize(Size(40, 20));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 10);
    child->setRotation(90);

    // The anchor sits at the child's position in the parent, so at 100 + 2·10 in the world.
    const Vec2 anchorWorld = child->convertToWorldSpace(Vec2(20, 10));
    EXPECT_NEAR(anchorWorld.x, 120, 1e-4);
    EXPECT_NEAR(anchorWorld.y, 220, 1e-4);
    // A quarter turn clockwise puts the local +x axis on the world's −y.
    const Vec2 rightEdge = child->convertToWorldSpace(Vec2(40, 10));
    EXPECT_NEAR(rightEdge.x, 120, 1e-4);
    EXPECT_NEAR(rightEdge.y, 180, 1e-4);
    const Vec2 back = child->convertToNodeSpace(rightEdge);
    EXPECT_NEAR(back.x, 40, 1e-4);
    EXPECT_NEAR(back.y, 10, 1e-4);
    EXPECT_NEAR(child->convertToNodeSpaceAR(anchorWorld).x, 0, 1e-4);

    const Rect box = child->getBoundingBox();
    EXPECT_NEAR(box.getMinX(), 0, 1e-4);
    EXPECT_NEAR(box.getMaxX(), 20, 1e-4);
    EXPECT_NEAR(box.getMinY(), -10, 1e-4);
    EXPECT_NEAR(box.getMaxY(), 30, 1e-4);
}

TEST_F(NodeTest, LayersArePlacedByTheirLowerLeftCorner) {
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 0, 255), 100, 50);
    layer->setPosition(10, 20);
    scene->addChild(layer);
    const Vec2 corner = layer->convertToWorldSpace(Vec2());
    EXPECT_EQ(corner, Vec2(10, 20));
    EXPECT_EQ(layer->getContentSize(), Size(100, 50));
    EXPECT_EQ(scene->getContentSize(), Size(480, 800));
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhereTheParentAllowsIt) {
    Node* parent = named("p", scene);
    Node* child = named("c", parent);
    Node* grandchild = named("g", child);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 255) << "cascading is off by default";
    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);
    child->setCascadeOpacityEnabled(true);
    child->setOpacity(128);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
    Node* late = Node::create();
    child->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 64) << "a child added later inherits at once";
    const RefPtr<Node> keep = late;
    late->removeFromParent();
    EXPECT_EQ(late->getDisplayedOpacity(), 255) << "and a removed one is on its own again";

    child->setCascadeOpacityEnabled(false);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255) << "switching off gives children back";

    parent->setCascadeColorEnabled(true);
    parent->setColor(Color3B(255, 0, 128));
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 128));
    EXPECT_EQ(grandchild->getDisplayedColor(), Color3B::WHITE);
}

// Records its life-cycle calls with its name.
class Recorder : public Node {
public:
    static Recorder* create(std::string name, std::vector<std::string>* log) {
        auto* node = new Recorder(std::move(name), log);
        return autoreleased(node, node->init());
    }
    void onEnter() override {
        log_->push_back(name_ + ".enter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        log_->push_back(name_ + ".enterDone");
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        log_->push_back(name_ + ".exitStart");
        Node::onExitTransitionDidStart();
    }
    void onExit() override {
        log_->push_back(name_ + ".exit");
        Node::onExit();
    }
    void cleanup() override {
        log_->push_back(name_ + ".cleanup");
        Node::cleanup();
    }

private:
    Recorder(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}
    std::string name_;
    std::vector<std::string>* log_;
};

using Log = std::vector<std::string>;

TEST_F(NodeTest, AddingToARunningTreeEntersTheSubtreeParentFirst) {
    Log log;
    Recorder* parent = Recorder::create("p", &log);
    parent->addChild(Recorder::create("c", &log));
    EXPECT_TRUE(log.empty()) << "nothing runs off stage";
    scene->addChild(parent);
    EXPECT_EQ(log, (Log{"p.enter", "c.enter", "p.enterDone", "c.enterDone"}));
    EXPECT_TRUE(parent->getChildren()[0]->isRunning());
    log.clear();
    parent->removeFromParentAndCleanup(false);
    EXPECT_EQ(log, (Log{"p.exitStart", "c.exitStart", "p.exit", "c.exit"}));
    EXPECT_FALSE(parent->isRunning());
}

TEST_F(NodeTest, RemovingWithCleanupStopsActionsAndTimersOfTheWholeSubtree) {
    Node* parent = named("p", scene);
    Node* child = named("c", parent);
    int ticks = 0;
    child->schedule([&](float) { ++ticks; }, 0, "tick");
    child->runAction(MoveBy::create(1, Vec2(100, 0)));
    driver.frame();
    EXPECT_EQ(ticks, 1);
    const RefPtr<Node> keep = parent;
    parent->removeFromParent();
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(child->isScheduled("tick"));
    scene->addChild(parent);
    driver.advance(1);
    EXPECT_EQ(ticks, 1);
}

TEST_F(NodeTest, RemovingWithoutCleanupKeepsTimersThatResumeOnReentry) {
    Node* node = named("n", scene);
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, 0, "tick");
    const RefPtr<Node> keep = node;
    node->removeFromParentAndCleanup(false);
    driver.advance(0.5f);
    EXPECT_EQ(ticks, 0);
    scene->addChild(node);
    driver.frame();
    EXPECT_EQ(ticks, 1);
}

TEST_F(NodeTest, PauseStopsOnlyTheNodeItselfAndCoversTimersAddedWhilePaused) {
    Node* parent = named("p", scene);
    Node* child = named("c", parent);
    int parentTicks = 0, childTicks = 0, lateTicks = 0;
    parent->schedule([&](float) { ++parentTicks; }, 0, "t");
    child->schedule([&](float) { ++childTicks; }, 0, "t");
    parent->pause();
    parent->schedule([&](float) { ++lateTicks; }, 0, "late");
    parent->runAction(MoveBy::create(1, Vec2(60, 0)));
    driver.advance(0.5f);
    EXPECT_EQ(parentTicks, 0);
    EXPECT_EQ(lateTicks, 0);
    EXPECT_EQ(childTicks, 30);
    EXPECT_EQ(parent->getPositionX(), 0);
    parent->resume();
    driver.advance(0.5f);
    EXPECT_EQ(parentTicks, 30);
    EXPECT_EQ(lateTicks, 30);
    EXPECT_NEAR(parent->getPositionX(), 30, 1e-3);
}

// A node that counts its frame updates.
class Updating : public Node {
public:
    static Updating* create() {
        auto* node = new Updating();
        return autoreleased(node, node->init());
    }
    void update(float dt) override { total += dt; }
    double total = 0;
};

TEST_F(NodeTest, ScheduleUpdateCallsTheVirtualUpdateWithTheFrameTime) {
    Updating* node = Updating::create();
    scene->addChild(node);
    node->scheduleUpdate();
    driver.advance(1);
    EXPECT_NEAR(node->total, 1.0, 1e-4);
    node->unscheduleUpdate();
    driver.advance(1);
    EXPECT_NEAR(node->total, 1.0, 1e-4);
}

TEST_F(NodeTest, VisitDrawsInZOrderAndSkipsHiddenSubtrees) {
    auto quadOf = [](const NullRenderer::DrawnQuad& q) { return q.quad.color.r; };
    LayerColor* back = LayerColor::create(Color4B(1, 0, 0, 255), 10, 10);
    LayerColor* front = LayerColor::create(Color4B(2, 0, 0, 255), 10, 10);
    LayerColor* behindFront = LayerColor::create(Color4B(3, 0, 0, 255), 10, 10);
    LayerColor* hiddenParent = LayerColor::create(Color4B(4, 0, 0, 255), 10, 10);
    hiddenParent->addChild(LayerColor::create(Color4B(5, 0, 0, 255), 10, 10));
    scene->addChild(front, 2);
    scene->addChild(back, 1);
    front->addChild(behindFront, -1);
    scene->addChild(hiddenParent, 3);
    hiddenParent->setVisible(false);
    front->setPosition(100, 50);
    driver.frame();
    const auto& quads = driver.renderer().lastFrame();
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quadOf(quads[0]), 1);
    EXPECT_EQ(quadOf(quads[1]), 3);
    EXPECT_EQ(quadOf(quads[2]), 2);
    EXPECT_EQ(quads[1].quad.transform.apply(Vec2()), Vec2(100, 50));
}

// A polymorphic base ahead of the node, so that the Ref part does not sit at the object's start,
// as with scenes that also implement listener interfaces.
class GameListener {
public:
    virtual ~GameListener() = default;
    virtual void onMessage() {}
    int messages = 0;
};

class ListeningLayer : public GameListener, public Layer {
public:
    static ListeningLayer* create() {
        auto* layer = new ListeningLayer();
        return autoreleased(layer, layer->init());
    }
    void poll(float /*dt*/) {
        if (++polls == 3) {
            unschedule(&ListeningLayer::poll);
        }
    }
    void phase(float /*dt*/) { ++phases; }
    int polls = 0;
    int phases = 0;
};

TEST_F(NodeTest, MemberFunctionTimersWorkThroughAnyBaseAndStopWithPause) {
    ListeningLayer* layer = ListeningLayer::create();
    scene->addChild(layer);
    layer->schedule(&ListeningLayer::poll, 0.1f);
    layer->scheduleOnce(&ListeningLayer::phase, 1.8f);
    EXPECT_TRUE(layer->isScheduled(&ListeningLayer::phase));
    driver.advance(1.0f);
    EXPECT_EQ(layer->polls, 3) << "the poll unscheduled itself";
    layer->pause();
    driver.advance(1.0f);
    EXPECT_EQ(layer->phases, 0) << "paused through the Node part";
    layer->resume();
    driver.advance(0.8f);
    EXPECT_EQ(layer->phases, 1);
    EXPECT_FALSE(layer->isScheduled(&ListeningLayer::phase));
}

TEST_F(NodeTest, ATimerThatRemovesItsOwnNodeMayUseItUntilItReturns) {
    ListeningLayer* layer = ListeningLayer::create();
    scene->addChild(layer);
    driver.frame();  // the pool lets go of its reference
    layer->schedule(
        [layer](float) {
            layer->removeFromParent();  // the scene held the only reference
            layer->messages = 1;        // still alive here
        },
        0, "leave");
    layer->scheduleOnce(&ListeningLayer::phase, 0);
    driver.frame();
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

}  // namespace
