#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine2d/action/ActionInstant.h"
#include "engine2d/action/ActionInterval.h"
#include "engine2d/action/ActionManager.h"
#include "engine2d/action/Animation.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/scene/SpriteBase.h"
#include "engine2d/testing/Driver.h"

namespace {

using namespace engine2d;
using engine2d::testing::Driver;

class ActionTest : public ::testing::Test {
protected:
    Driver driver;
    Scene* scene = nullptr;
    Node* node = nullptr;

    void SetUp() override {
        scene = Scene::create();
        driver.runWithScene(scene);
        node = Node::create();
        scene->addChild(node);
    }
};

TEST_F(ActionTest, EachActionReachesItsEndStateAfterItsDurationAndHalfWayAtHalfTime) {
    struct Case {
        const char* name;
        std::function<FiniteTimeAction*()> make;
        std::function<float(const Node&)> read;
        float half;
        float end;
    };
    const std::vector<Case> cases = {
        {"MoveTo", [] { return MoveTo::create(1, Vec2(100, 0)); },
         [](const Node& n) { return n.getPositionX(); }, 50, 100},
        {"MoveBy", [] { return MoveBy::create(1, Vec2(0, -40)); },
         [](const Node& n) { return n.getPositionY(); }, -20, -40},
        {"FadeOut", [] { return FadeOut::create(1); },
         [](const Node& n) { return static_cast<float>(n.getOpacity()); }, 128, 0},
        {"FadeTo", [] { return FadeTo::create(1, 55); },
         [](const Node& n) { return static_cast<float>(n.getOpacity()); }, 155, 55},
        {"ScaleTo", [] { return ScaleTo::create(1, 1.05f); },
         [](const Node& n) { return n.getScale(); }, 1.025f, 1.05f},
        {"RotateBy", [] { return RotateBy::create(1, -90); },
         [](const Node& n) { return n.getRotation(); }, -45, -90},
        {"TintTo", [] { return TintTo::create(1, 55, 55, 55); },
         [](const Node& n) { return static_cast<float>(n.getColor().g); }, 155, 55},
    };
    for (const Case& c : cases) {
        Node* target = Node::create();
        scene->addChild(target);
        target->runAction(c.make());
        driver.advance(0.5f);
        EXPECT_NEAR(c.read(*target), c.half, 1.0f) << c.name;
        driver.advance(0.5f);
        EXPECT_NEAR(c.read(*target), c.end, 1e-4f) << c.name;
        EXPECT_EQ(target->getNumberOfRunningActions(), 0u) << c.name;
    }
}

TEST_F(ActionTest, ASequenceCrossedInOneLongFrameRunsEveryStepInOrder) {
    std::vector<std::string> log;
    node->runAction(Sequence::create(CallFunc::create([&] { log.emplace_back("start"); }),
                                     MoveTo::create(0.5f, Vec2(240, 0)), CallFunc::create([&] {
                                         log.emplace_back("middle " +
                                                          std::to_string(node->getPositionX()));
                                     }),
                                     DelayTime::create(0.1f), MoveTo::create(0.5f, Vec2(480, 0)),
                                     CallFunc::create([&] { log.emplace_back("end"); }), nullptr));
    driver.frame(5.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "middle 240.000000", "end"}));
    EXPECT_EQ(node->getPositionX(), 480);
}

TEST(ActionFrames, TheOutcomeDoesNotDependOnHowTimeIsCutIntoFrames) {
    // The same 3 s of a composite action, as steady frames, as ragged ones and as one frame.
    const std::vector<std::vector<float>> patterns = {
        std::vector<float>(180, 1.0f / 60), {0.7f, 0.01f, 1.29f, 0.5f, 0.5f}, {3.0f}};
    std::vector<std::string> outcomes;
    for (const auto& frames : patterns) {
        Driver driver;
        Scene* scene = Scene::create();
        driver.runWithScene(scene);
        Node* node = Node::create();
        scene->addChild(node);
        int calls = 0;
        node->runAction(Sequence::create(
            Repeat::create(Sequence::create(MoveBy::create(0.25f, Vec2(10, 0)),
                                            CallFunc::create([&] { ++calls; })),
                           3),
            Spawn::create(FadeTo::create(0.5f, 100), RotateBy::create(1, 90)),
            DelayTime::create(0.2f), CallFunc::create([&] { calls += 100; }), nullptr));
        for (const float dt : frames) {
            driver.frame(dt);
        }
        outcomes.push_back(std::to_string(calls) + " x=" + std::to_string(node->getPositionX()) +
                           " a=" + std::to_string(node->getOpacity()) +
                           " r=" + std::to_string(node->getRotation()) +
                           " running=" + std::to_string(node->getNumberOfRunningActions()));
    }
    EXPECT_EQ(outcomes[0], "103 x=30.000000 a=100 r=90.000000 running=0");
    EXPECT_EQ(outcomes[1], outcomes[0]);
    EXPECT_EQ(outcomes[2], outcomes[0]);
}

TEST_F(ActionTest, SequenceTimingMatchesTheSumOfItsSteps) {
    bool done = false;
    node->runAction(Sequence::create(MoveTo::create(0.5f, Vec2(240, 0)), DelayTime::create(0.1f),
                                     CallFunc::create([&] { done = true; })));
    driver.advance(0.59f);
    EXPECT_FALSE(done);
    driver.frame();
    EXPECT_TRUE(done);
}

TEST_F(ActionTest, SpawnRunsSideBySideAndLastsAsLongAsItsLongestPart) {
    node->setOpacity(0);
    auto* spawn = Spawn::create(MoveTo::create(0.5f, Vec2(240, 418)), FadeIn::create(0.5f),
                                DelayTime::create(1.0f));
    EXPECT_FLOAT_EQ(spawn->getDuration(), 1.0f);
    node->runAction(spawn);
    driver.advance(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(240, 418));
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    driver.advance(0.5f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatAndRepeatForeverCountRoundsAlsoAcrossALongFrame) {
    int rounds = 0;
    auto round = [&] {
        return Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++rounds; }));
    };
    node->runAction(Repeat::create(round(), 3));
    driver.frame(10.0f);
    EXPECT_EQ(rounds, 3);
    rounds = 0;
    node->runAction(RepeatForever::create(round()));
    driver.frame(1.05f);
    EXPECT_EQ(rounds, 10);
    driver.frame(0.05f);
    EXPECT_EQ(rounds, 11) << "the rest of the long frame carries into the next round";
}

TEST_F(ActionTest, BlinkTogglesAndRestoresVisibility) {
    node->runAction(Blink::create(1, 4));
    std::vector<bool> seen;
    float at = 0;
    for (const float sample : {0.05f, 0.2f, 0.3f, 0.45f, 0.55f, 0.7f, 0.8f, 0.95f}) {
        driver.advance(sample - at);
        at = sample;
        seen.push_back(node->isVisible());
    }
    // Each of the four blinks: hidden for its first half, shown for its second.
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true, false, true, false, true}));
    driver.advance(0.05f);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    node->setVisible(false);
    node->runAction(Blink::create(1, 4));
    driver.advance(0.4f);
    node->stopAllActions();
    EXPECT_FALSE(node->isVisible()) << "stopping puts back the visibility it started with";
}

TEST_F(ActionTest, APausedNodeStandsStillInTheMiddleOfASequenceAndResumesWhereItWas) {
    bool done = false;
    node->runAction(
        Sequence::create(MoveTo::create(1, Vec2(100, 0)), CallFunc::create([&] { done = true; })));
    driver.advance(0.5f);
    node->pause();
    driver.advance(3);
    EXPECT_NEAR(node->getPositionX(), 50, 0.5f);
    EXPECT_FALSE(done);
    node->resume();
    driver.advance(0.49f);
    EXPECT_FALSE(done);
    driver.advance(0.02f);
    EXPECT_TRUE(done);
    EXPECT_EQ(node->getPositionX(), 100);
}

TEST_F(ActionTest, ANodeRemovedByItsOwnActionCallbackIsFreedSafely) {
    // Only the scene holds the nodes; the callbacks and RemoveSelf drop the last owner mid-step.
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    bool after = false;
    a->runAction(Sequence::create(CallFunc::create([a] { a->removeFromParent(); }),
                                  CallFunc::create([&] { after = true; })));
    b->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(),
                                  CallFunc::create([&] { after = true; })));
    driver.advance(0.2f);
    EXPECT_EQ(scene->getChildrenCount(), 1u) << "node, the fixture's own, is left";
    EXPECT_FALSE(after) << "the sequence stops with its node";
}

TEST_F(ActionTest, ACallbackMayStopOtherActionsAndStartNewOnesThatBeginNextFrame) {
    auto* other = MoveBy::create(1, Vec2(60, 0));
    int steps = 0;
    node->runAction(other);
    node->runAction(CallFunc::create([&] {
        node->stopAction(other);
        node->runAction(
            Sequence::create(DelayTime::create(1.0f / 60), CallFunc::create([&] { ++steps; })));
    }));
    driver.frame();
    EXPECT_EQ(steps, 0);
    driver.frame();
    EXPECT_EQ(steps, 1);
    EXPECT_NEAR(node->getPositionX(), 1, 1e-3) << "the move had one frame before it was stopped";
}

TEST_F(ActionTest, ActionsAreFoundAndStoppedByTag) {
    Action* move = node->runAction(MoveBy::create(1, Vec2(1, 0)));
    move->setTag(7);
    EXPECT_EQ(node->getActionByTag(7), move);
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
}

// A sprite stand-in that records the frames it is given.
class FrameRecorder : public SpriteBase {
public:
    static FrameRecorder* create() {
        auto* node = new FrameRecorder();
        return autoreleased(node, node->init());
    }
    void setSpriteFrame(SpriteFrame* frame) override {
        SpriteBase::setSpriteFrame(frame);
        shown.push_back(frame);
    }
    std::vector<SpriteFrame*> shown;
};

TEST_F(ActionTest, AnimateShowsEachFrameForItsDelayAndLoopsForever) {
    std::vector<SpriteFrame*> frames;
    frames.reserve(4);
    for (int i = 0; i < 4; ++i) {
        frames.push_back(SpriteFrame::create());
    }
    FrameRecorder* sprite = FrameRecorder::create();
    scene->addChild(sprite);
    sprite->runAction(
        RepeatForever::create(Animate::create(Animation::createWithSpriteFrames(frames, 0.1f))));
    std::vector<SpriteFrame*> atTenths;
    for (int i = 0; i < 8; ++i) {
        driver.advance(0.1f);
        atTenths.push_back(sprite->getSpriteFrame());
    }
    EXPECT_EQ(atTenths, (std::vector<SpriteFrame*>{frames[1], frames[2], frames[3], frames[0],
                                                   frames[1], frames[2], frames[3], frames[0]}));
}

TEST_F(ActionTest, AnimateEndsOnItsLastFrameOrRestoresTheOriginal) {
    // Kept across frames, so held: the pool frees what nobody retains.
    const RefPtr<SpriteFrame> original = SpriteFrame::create();
    const RefPtr<SpriteFrame> first = SpriteFrame::create();
    const RefPtr<SpriteFrame> second = SpriteFrame::create();
    const std::vector<SpriteFrame*> frames = {first.get(), second.get()};
    FrameRecorder* sprite = FrameRecorder::create();
    scene->addChild(sprite);
    sprite->setSpriteFrame(original.get());
    sprite->runAction(Animate::create(Animation::createWithSpriteFrames(frames, 0.05f)));
    driver.advance(0.2f);
    EXPECT_EQ(sprite->getSpriteFrame(), frames[1]);

    Animation* restoring = Animation::createWithSpriteFrames(frames, 0.05f, 2);
    restoring->setRestoreOriginalFrame(true);
    sprite->setSpriteFrame(original.get());
    sprite->shown.clear();
    sprite->runAction(Animate::create(restoring));
    driver.advance(0.3f);
    EXPECT_EQ(sprite->shown, (std::vector<SpriteFrame*>{frames[0], frames[1], frames[0], frames[1],
                                                        original.get()}));
}

TEST_F(ActionTest, AnimateOnANodeThatShowsNoFramesJustTakesItsTime) {
    bool done = false;
    node->runAction(Sequence::create(Animate::create(Animation::createWithSpriteFrames(
                                         {SpriteFrame::create(), SpriteFrame::create()}, 0.1f)),
                                     CallFunc::create([&] { done = true; })));
    driver.advance(0.2f);
    EXPECT_TRUE(done);
}

}  // namespace
