// What the director knows of the drawn state: with frames drawn only when it changed, a still
// scene draws nothing, and each kind of change draws the one frame that shows it.
#include <cstdint>
#include <functional>
#include <string>

#include "engine2d/action/ActionInterval.h"
#include "engine2d/render/Renderer.h"
#include "engine2d/scene/ClippingRectangleNode.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Label.h"
#include "engine2d/scene/Layer.h"
#include "engine2d/scene/ParticleSystem.h"
#include "engine2d/scene/Sprite.h"
#include "engine2d/scene/SpriteFrame.h"
#include "tests/engine2d/scene/SceneFixture.h"

namespace engine2d {
namespace {

// A box of a given width, kept in a field of its own; whether the director hears of a new width
// is the test's choice.
class Bar : public Node {
public:
    static Bar* create() { return autoreleased(new Bar(), true); }
    void setWidth(float width, bool tell) {
        width_ = width;
        if (tell) {
            markDrawnStateChanged();
        }
    }
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override {
        QuadCommand quad;
        quad.local = Rect(0, 0, width_, 10);
        quad.transform = nodeToWorld;
        renderer.drawQuad(quad);
    }

private:
    float width_ = 10;
};

// The nodes each change works on, all on screen.
struct Stage {
    Sprite* sprite;
    SpriteFrame* otherFrame;
    Label* label;
    LayerColor* veil;
    Node* group;
    Node* child;
    ClippingRectangleNode* clip;
};

struct Change {
    const char* name;
    std::function<void(Stage&)> apply;
};

class DrawnStateTest : public testing_support::SceneFixture {
protected:
    DrawnStateTest() {
        Texture* picture = testing_support::memoryTexture(40, 20);
        stage.sprite = Sprite::createWithTexture(picture);
        stage.sprite->setPosition(100, 100);
        stage.otherFrame = SpriteFrame::createWithTexture(picture, Rect(0, 0, 20, 20));
        kept = stage.otherFrame;
        stage.label = Label::createWithSystemFont("12", "", 20);
        stage.veil = LayerColor::create(Color4B(0, 0, 0, 100), 480, 800);
        stage.group = Node::create();
        stage.child = Sprite::createWithTexture(picture);
        stage.group->addChild(stage.child);
        stage.clip = ClippingRectangleNode::create(Rect(0, 0, 200, 200));
        stage.clip->addChild(Sprite::createWithTexture(picture));
        for (Node* node :
             {static_cast<Node*>(stage.sprite), static_cast<Node*>(stage.label),
              static_cast<Node*>(stage.veil), stage.group, static_cast<Node*>(stage.clip)}) {
            scene->addChild(node);
        }
        driver.checkSkippedFrames();
        driver.frame();
    }
    void TearDown() override {
        EXPECT_EQ(driver.staleFrames(), expectedStaleFrames)
            << "a frame skipped although the picture changed";
    }

    std::uint64_t framesDrawnIn(float seconds) {
        const std::uint64_t before = driver.director().getDrawnFrames();
        driver.advance(seconds);
        return driver.director().getDrawnFrames() - before;
    }

    Stage stage{};
    RefPtr<SpriteFrame> kept;
    int expectedStaleFrames = 0;
};

TEST_F(DrawnStateTest, AStillSceneDrawsNothing) {
    EXPECT_EQ(framesDrawnIn(5), 0U);
    EXPECT_FALSE(driver.director().isDrawnStateChanged());
}

TEST_F(DrawnStateTest, EachKindOfChangeDrawsTheFrameThatShowsIt) {
    const Change changes[] = {
        {"position", [](Stage& s) { s.sprite->setPosition(101, 100); }},
        {"visibility", [](Stage& s) { s.sprite->setVisible(false); }},
        {"sprite frame", [](Stage& s) { s.sprite->setSpriteFrame(s.otherFrame); }},
        {"texture rect", [](Stage& s) { s.sprite->setTextureRect(Rect(0, 0, 10, 10)); }},
        {"flip", [](Stage& s) { s.sprite->setFlippedX(true); }},
        {"opacity", [](Stage& s) { s.veil->setOpacity(200); }},
        {"colour", [](Stage& s) { s.veil->setColor(Color3B(255, 0, 0)); }},
        {"cascaded opacity", [](Stage& s) { s.group->setCascadeOpacityEnabled(true); }},
        {"size", [](Stage& s) { s.veil->changeWidth(240); }},
        {"scale", [](Stage& s) { s.sprite->setScale(2); }},
        {"rotation", [](Stage& s) { s.sprite->setRotation(90); }},
        {"anchor", [](Stage& s) { s.sprite->setAnchorPoint(Vec2()); }},
        {"text", [](Stage& s) { s.label->setString("13"); }},
        {"text colour", [](Stage& s) { s.label->setTextColor(Color4B(255, 0, 0, 255)); }},
        {"child added", [](Stage& s) { s.group->addChild(Node::create()); }},
        {"child removed", [](Stage& s) { s.child->removeFromParent(); }},
        {"drawing order", [](Stage& s) { s.sprite->setLocalZOrder(-1); }},
        {"clip region", [](Stage& s) { s.clip->setClippingRegion(Rect(0, 0, 10, 10)); }},
        {"frame size", [](Stage&) { Director::getInstance()->setFrameSize(960, 1600); }},
        {"clear colour",
         [](Stage&) { Director::getInstance()->setClearColor(Color4B(9, 9, 9, 255)); }},
        {"notification node",
         [](Stage&) { Director::getInstance()->setNotificationNode(Node::create()); }},
        {"scene", [](Stage&) { Director::getInstance()->replaceScene(Scene::create()); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.apply(stage);
        EXPECT_EQ(framesDrawnIn(0.5F), 1U);
    }
}

TEST_F(DrawnStateTest, SettingWhatIsAlreadySetDrawsNothing) {
    stage.sprite->setPosition(100, 100);
    stage.sprite->setVisible(true);
    stage.sprite->setScale(1);
    stage.sprite->setTextureRect(stage.sprite->getTextureRect());
    stage.veil->setOpacity(100);
    stage.veil->setColor(Color3B::BLACK);
    stage.label->setString("12");
    EXPECT_FALSE(driver.director().isDrawnStateChanged());
    EXPECT_EQ(framesDrawnIn(1), 0U);
}

TEST_F(DrawnStateTest, NodesOffScreenCountOnlyOnceTheyEnter) {
    const RefPtr<Sprite> waiting = Sprite::createWithTexture(testing_support::memoryTexture(8, 8));
    waiting->setPosition(5, 5);
    waiting->setOpacity(10);
    EXPECT_EQ(framesDrawnIn(1), 0U);
    scene->addChild(waiting.get());
    EXPECT_EQ(framesDrawnIn(1), 1U);
}

TEST_F(DrawnStateTest, ActionsDrawWhileTheyChangeTheirTarget) {
    stage.sprite->runAction(MoveBy::create(0.5F, Vec2(50, 0)));
    EXPECT_EQ(framesDrawnIn(0.5F), 30U);
    EXPECT_EQ(framesDrawnIn(1), 0U);

    stage.sprite->runAction(DelayTime::create(1));
    EXPECT_EQ(driver.director().getIdleTime(), 0) << "the delay is stepped every frame";
    EXPECT_EQ(framesDrawnIn(0.5F), 0U) << "but changes nothing on screen";
}

TEST_F(DrawnStateTest, ParticlesDrawWhileTheyLive) {
    const ValueMap burst{{"maxParticles", Value(10)},     {"duration", Value(0.2)},
                         {"emissionRate", Value(50)},     {"particleLifespan", Value(0.3)},
                         {"speed", Value(100)},           {"startParticleSize", Value(4)},
                         {"startColorAlpha", Value(1.0)}, {"finishColorAlpha", Value(1.0)}};
    ParticleSystem* effect = ParticleSystem::createWithDictionary(burst);
    ASSERT_NE(effect, nullptr);
    const std::size_t nodes = scene->getChildrenCount();
    scene->addChild(effect);
    EXPECT_GE(framesDrawnIn(0.5F), 25U);
    driver.advance(0.5F);
    EXPECT_EQ(scene->getChildrenCount(), nodes) << "the finished effect removed itself";
    EXPECT_EQ(framesDrawnIn(1), 0U);
}

TEST_F(DrawnStateTest, ADrawnStateTheDirectorWasNotToldOfIsAStaleFrame) {
    Bar* bar = Bar::create();
    scene->addChild(bar);
    driver.frame();
    bar->setWidth(20, true);
    EXPECT_EQ(framesDrawnIn(0.1F), 1U);
    EXPECT_EQ(driver.staleFrames(), 0);

    bar->setWidth(30, false);
    EXPECT_EQ(framesDrawnIn(0.1F), 0U);
    EXPECT_EQ(driver.staleFrames(), 1) << "caught once, then drawn by the check itself";
    expectedStaleFrames = 1;
}

}  // namespace
}  // namespace engine2d
