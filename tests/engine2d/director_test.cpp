/*
 * Drives a Director frame by frame with chosen time steps and checks the order of life-cycle
 * calls, transitions, timers, input and drawing. Scenes write their callbacks to a shared log,
 * counted nodes show when objects are freed, and the renderer's last frame shows what was drawn.
 * replaceScene only requests a change, which takes effect late in the next frame, so tests run a
 * frame before they look for it. Later groups check how long a host may sleep between frames and
 * how frame pixels map to design points.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine2d/action/ActionInstant.h"
#include "engine2d/action/ActionInterval.h"
#include "engine2d/base/AutoreleasePool.h"
#include "engine2d/input/EventDispatcher.h"
#include "engine2d/media/Texture.h"
#include "engine2d/platform/FileUtils.h"
#include "engine2d/render/null/NullRenderer.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Layer.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/scene/Sprite.h"
#include "engine2d/scene/Transition.h"
#include "engine2d/testing/Driver.h"
#include "engine2d/testing/TempFolder.h"

namespace {

using namespace engine2d;
using engine2d::testing::Driver;

// A scene that writes its life-cycle calls into a shared log.
class LoggingScene : public Scene {
public:
    static LoggingScene* create(std::string name, std::vector<std::string>* log) {
        auto* scene = new LoggingScene(std::move(name), log);
        return autoreleased(scene, scene->init());
    }
    // Entries are written after the base call on the way in and before it on the way out, so the
    // base class's work brackets what the log shows.
    void onEnter() override {
        Scene::onEnter();
        log_->push_back(name_ + ".enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        log_->push_back(name_ + ".enterDone");
    }
    void onExitTransitionDidStart() override {
        log_->push_back(name_ + ".exitStart");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override {
        log_->push_back(name_ + ".exit");
        Scene::onExit();
    }

private:
    LoggingScene(std::string name, std::vector<std::string>* log)
        : name_(std::move(name)), log_(log) {}
    std::string name_;
    // Not owned. It has to outlive the scene, because a scene still on screen logs its exit while
    // the director shuts down.
    std::vector<std::string>* log_;
};

using Log = std::vector<std::string>;

// Draws exactly one quad, whose red value of 1 tells it apart from the notification node's 9 in a
// later test.
Scene* LayerColorScene() {
    Scene* s = Scene::create();
    s->addChild(LayerColor::create(Color4B(1, 1, 1, 255)));
    return s;
}

TEST(Director, ReplacingWithoutTransitionExitsTheOldSceneBeforeTheNewEnters) {
    Log log;
    Driver driver;
    // Enters the scene and draws a first frame before returning, so the log is already complete
    // for A and tests need no extra frame here.
    driver.runWithScene(LoggingScene::create("A", &log));
    driver.director().replaceScene(LoggingScene::create("B", &log));
    EXPECT_EQ(log, (Log{"A.enter", "A.enterDone"})) << "the change waits for the frame's end";
    driver.frame();
    EXPECT_EQ(log,
              (Log{"A.enter", "A.enterDone", "A.exitStart", "A.exit", "B.enter", "B.enterDone"}));
}

class DirectorTest : public ::testing::Test {
protected:
    Log log;  // outlives the driver: scenes still log while it shuts down
    Driver driver;

    LoggingScene* scene(const std::string& name) { return LoggingScene::create(name, &log); }
    // A listener on a node of `s` that logs the touches it hears.
    void listenOn(Scene* s, const std::string& name) {
        Node* node = Node::create();
        s->addChild(node);
        auto* listener = EventListenerTouchOneByOne::create();
        // Returning false declines the touch, so one tap adds one entry and the listener hears
        // nothing more of it. The name is captured by value because the listener outlives this
        // call.
        listener->onTouchBegan = [this, name](Touch*, Event*) {
            log.push_back(name + ".touch");
            return false;
        };
        driver.director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                       node);
    }
};

TEST_F(DirectorTest, AFadeRunsTheClassicCallbackOrderAndTakesNoInputMeanwhile) {
    LoggingScene* a = scene("A");
    driver.runWithScene(a);
    LoggingScene* b = scene("B");
    listenOn(a, "A");
    listenOn(b, "B");
    log.clear();
    // The fade starts at the end of the next frame. The steps after it add up to 0.2, 0.3 and 0.55
    // s of a 0.5 s fade: before the middle at 0.25 s, past the middle, and past the end.
    driver.director().replaceScene(TransitionFade::create(0.5f, b));
    driver.frame();
    EXPECT_EQ(log, (Log{"A.exitStart", "B.enter"}));
    driver.tap(1, 1);
    driver.advance(0.2f);
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
    driver.advance(0.1f);
    EXPECT_FALSE(a->isVisible()) << "past half time the colour gives way to the new scene";
    EXPECT_TRUE(b->isVisible());
    driver.tap(1, 1);
    // Covers both taps made so far: neither the old nor the new scene may hear one while the fade
    // runs.
    EXPECT_EQ(log, (Log{"A.exitStart", "B.enter"}));
    driver.advance(0.25f);
    // The old scene exits and the new one finishes entering only when the fade is over, and from
    // then on taps arrive again.
    EXPECT_EQ(log, (Log{"A.exitStart", "B.enter", "A.exit", "B.enterDone"}));
    EXPECT_EQ(driver.director().getRunningScene(), b);
    driver.tap(1, 1);
    EXPECT_EQ(log.back(), "B.touch");
}

TEST_F(DirectorTest, AFadeDrawsAVeilThatPeaksAtHalfTime) {
    driver.runWithScene(Scene::create());
    driver.director().replaceScene(TransitionFade::create(1.0f, Scene::create(), Color3B::WHITE));
    driver.frame();
    std::vector<int> alphas;
    for (int i = 0; i < 4; ++i) {
        // The samples fall at 0.25, 0.5, 0.75 and 1 s. Alpha climbs to 255 in the first half
        // second and falls back in the second, so the quarter points give about 255 * 0.5 = 128.
        driver.advance(0.25f);
        const auto& quads = driver.renderer().lastFrame();
        // Both scenes are empty, so the veil is the only quad. The -1 marks a frame without quads,
        // which an alpha of 0 could not be told from.
        alphas.push_back(quads.empty() ? -1 : quads.back().quad.color.a);
    }
    ASSERT_EQ(alphas.size(), 4u);
    EXPECT_NEAR(alphas[0], 128, 6);
    EXPECT_EQ(alphas[1], 255);
    EXPECT_NEAR(alphas[2], 128, 6);
    EXPECT_EQ(driver.renderer().lastFrame().size(), 0u) << "after the end only the scene draws";
}

TEST_F(DirectorTest, SlideInFromTheRightMovesTheNewSceneOverTheOldOne) {
    driver.runWithScene(scene("A"));
    LoggingScene* b = scene("B");
    driver.director().replaceScene(TransitionSlideInR::create(0.3f, b));
    driver.frame();
    EXPECT_EQ(b->getPositionX(), 480) << "the transition takes over at the end of the frame";
    driver.advance(0.15f);
    // Halfway through the 0.3 s slide, half of the starting offset of 480 is left.
    EXPECT_NEAR(b->getPositionX(), 240, 0.5f);
    driver.advance(0.15f);
    EXPECT_EQ(b->getPositionX(), 0);
    EXPECT_EQ(driver.director().getRunningScene(), b);
    EXPECT_EQ(log.back(), "B.enterDone");
}

TEST_F(DirectorTest, ASceneChangeDuringATransitionTakesTheHalfEnteredSceneAlong) {
    driver.runWithScene(scene("A"));
    driver.director().replaceScene(TransitionFade::create(1.0f, scene("B")));
    driver.advance(0.2f);
    // Drops the entries up to B.enter, so what follows is only what the second change causes.
    log.clear();
    driver.director().replaceScene(scene("C"));
    driver.frame();
    // The fade is cut short rather than left to run. A exits first, and B is told that its entry
    // is done before it is told to leave, so its callbacks stay paired although it never got to
    // the end of its fade.
    EXPECT_EQ(log,
              (Log{"A.exit", "B.enterDone", "B.exitStart", "B.exit", "C.enter", "C.enterDone"}));
    // The fade had switched input off. Ending it early has to switch input on again, or scene C
    // would never hear a touch.
    EXPECT_TRUE(driver.director().getEventDispatcher()->isEnabled());
}

TEST_F(DirectorTest, ATransitionStartedDuringAnotherFinishesItAndContinuesFromItsScene) {
    driver.runWithScene(scene("A"));
    driver.director().replaceScene(TransitionFade::create(1.0f, scene("B")));
    driver.advance(0.2f);
    log.clear();
    LoggingScene* c = scene("C");
    driver.director().replaceScene(TransitionSlideInR::create(0.5f, c));
    driver.frame();
    // B is now the outgoing scene of the slide: it has started to leave but stays on screen, so
    // its exit is missing here and appears only once the 0.5 s slide has ended.
    EXPECT_EQ(log, (Log{"A.exit", "B.enterDone", "B.exitStart", "C.enter"}));
    driver.advance(1.0f);
    EXPECT_EQ(log,
              (Log{"A.exit", "B.enterDone", "B.exitStart", "C.enter", "B.exit", "C.enterDone"}));
    EXPECT_EQ(driver.director().getRunningScene(), c);
    EXPECT_TRUE(c->isVisible());
    EXPECT_TRUE(driver.director().getEventDispatcher()->isEnabled());
}

TEST_F(DirectorTest, ATransitionToTheRunningSceneIsRefused) {
    LoggingScene* a = scene("A");
    driver.runWithScene(a);
    // The refusal comes from create itself, as a null result, so a caller that may name the
    // running scene has to check before it passes the transition on.
    EXPECT_EQ(TransitionFade::create(0.5f, a), nullptr);
}

// A layer that logs its frame update and its drawing.
class FrameOrderLayer : public Layer {
public:
    static FrameOrderLayer* create(Log* log) {
        auto* layer = new FrameOrderLayer(log);
        return autoreleased(layer, layer->init());
    }
    void update(float /*dt*/) override { log_->emplace_back("update"); }
    // Logs instead of drawing. In the test below this entry must be absent, because the scene is
    // replaced before the frame draws.
    void draw(Renderer& /*renderer*/, const AffineTransform& /*nodeToWorld*/) override {
        log_->emplace_back("draw");
    }

private:
    explicit FrameOrderLayer(Log* log) : log_(log) {}
    Log* log_;
};

TEST_F(DirectorTest, AFrameRunsQueueActionsUpdatesTimersSceneChangeThenDraws) {
    Scene* s = Scene::create();
    auto* layer = FrameOrderLayer::create(&log);
    s->addChild(layer);
    driver.runWithScene(s);
    // The first frame has already drawn the layer, and that entry would spoil the expected order.
    log.clear();
    layer->scheduleUpdate();
    // An interval of 0 makes the timer fire on each frame.
    layer->schedule([this](float) { log.emplace_back("timer"); }, 0, "t");
    layer->runAction(Sequence::create(CallFunc::create([this] { log.emplace_back("action"); })));
    // The change is requested by the first thing the frame runs, yet the old scene's action,
    // update and timer still get their turn, since the switch waits until they are done.
    driver.director().runOnMainThread([this] {
        log.emplace_back("queued");
        driver.director().replaceScene(scene("next"));
    });
    driver.frame();
    EXPECT_EQ(log, (Log{"queued", "action", "update", "timer", "next.enter", "next.enterDone"}))
        << "the new scene is drawn, not the old one";
}

TEST_F(DirectorTest, AButtonMayReplaceItsOwnScene) {
    Scene* first = Scene::create();
    driver.runWithScene(first);
    Node* node = Node::create();
    first->addChild(node);
    auto* listener = EventListenerTouchOneByOne::create();
    // Claims the touch; without that onTouchEnded would not be called.
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    // Asks for the scene that owns this listener to be replaced. As the change waits for a frame,
    // the node and its listener are still alive when the callback returns.
    listener->onTouchEnded = [this](Touch*, Event*) {
        driver.director().replaceScene(scene("next"));
    };
    driver.director().getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    driver.tap(1, 1);
    driver.frame();
    driver.frame();
    EXPECT_EQ(log, (Log{"next.enter", "next.enterDone"}));
}

TEST_F(DirectorTest, PausingStopsTimersAndActionsButKeepsDrawingAndNotCountsThePause) {
    Scene* s = Scene::create();
    driver.runWithScene(s);
    double seen = 0;
    s->schedule([&](float dt) { seen += dt; }, 0, "clock");
    driver.advance(1);
    driver.director().pause();
    const auto drawn = driver.renderer().framesDrawn();
    driver.advance(10);
    EXPECT_NEAR(seen, 1.0, 1e-4);
    // Ten seconds at 60 frames a second make 600 frames, all of them drawn although timers stand
    // still.
    EXPECT_EQ(driver.renderer().framesDrawn(), drawn + 600);
    driver.director().resume();
    driver.advance(1);
    EXPECT_NEAR(seen, 2.0, 1e-4) << "the ten paused seconds never reach the timers";

    driver.director().stopAnimation();
    driver.advance(1);
    // Only the 60 frames of the second after resume are added: unlike pause, stopAnimation halts
    // drawing too.
    EXPECT_EQ(driver.renderer().framesDrawn(), drawn + 660);
    driver.director().startAnimation();
    driver.advance(1);
    // The stopped second is lost to the timers just as the paused ones were.
    EXPECT_NEAR(seen, 3.0, 1e-4);
}

TEST_F(DirectorTest, AFrameTimeThatIsNegativeOrNotANumberCountsAsZero) {
    Scene* s = Scene::create();
    driver.runWithScene(s);
    double seen = 0;
    s->schedule([&](float dt) { seen += dt; }, 0.1f, "clock");
    // Taken as it is, -5 would set the 0.1 s timer back by five seconds, and a NaN added to its
    // elapsed time would keep it from ever firing. With both counted as zero, the third call alone
    // makes it due and passes 0.1.
    driver.director().mainLoop(-5.0f);
    driver.director().mainLoop(std::numeric_limits<float>::quiet_NaN());
    driver.director().mainLoop(0.1f);
    EXPECT_NEAR(seen, 0.1, 1e-6);
}

TEST_F(DirectorTest, WorkFromAnotherThreadRunsOnTheNextFrame) {
    driver.runWithScene(Scene::create());
    std::thread::id ranOn;
    std::thread worker(
        [&] { driver.director().runOnMainThread([&] { ranOn = std::this_thread::get_id(); }); });
    worker.join();
    // A default id belongs to no thread, so this shows that the work has not run yet, although the
    // worker has finished.
    EXPECT_EQ(ranOn, std::thread::id());
    driver.frame();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(DirectorContentScale, SizesThePicturesLoadedAfterItAndEndsWithTheDirector) {
    auto picture = [] {
        Image image;
        image.width = 40;
        image.height = 20;
        image.rgba.assign(40 * 20 * 4, 0xff);
        return RefPtr<Texture>(Texture::createWithImage(std::move(image)));
    };
    const RefPtr<Texture> before = picture();
    {
        Driver driver;
        driver.director().setContentScaleFactor(2);
        driver.director().setContentScaleFactor(0);  // ignored
        EXPECT_EQ(driver.director().getContentScaleFactor(), 2);
        EXPECT_EQ(Texture::getContentScaleFactor(), 2);
        // The 40 by 20 pixels are divided by the factor of 2 that was in force when the texture
        // was made.
        EXPECT_EQ(picture()->getContentSize(), Size(20, 10));
        EXPECT_EQ(before->getContentSize(), Size(40, 20));  // sized when it was made
    }
    // The factor is static, so the director has to put it back when it is destroyed; otherwise
    // pictures loaded later would come out at half their size.
    EXPECT_EQ(Texture::getContentScaleFactor(), 1);
    EXPECT_EQ(picture()->getContentSize(), Size(40, 20));
}

TEST(DirectorPictures, AReplacedScenesPicturesLeaveTheCacheOnceItHasGone) {
    engine2d::testing::TempFolder dir;
    Image image;
    image.width = 2;
    image.height = 2;
    image.rgba.assign(2 * 2 * 4, 0xff);
    ASSERT_TRUE(image.savePng(dir.withSlash() + "old.png"));
    ASSERT_TRUE(image.savePng(dir.withSlash() + "new.png"));
    // Lets the scenes name their pictures without a folder, so the same short names serve as cache
    // keys below.
    FileUtils::getInstance()->setDefaultResourceRootPath(dir.withSlash());
    TextureCache& cache = *TextureCache::getInstance();
    const auto sceneOf = [](const char* picture) {
        Scene* scene = Scene::create();
        scene->addChild(Sprite::create(picture));
        return scene;
    };
    {
        Driver driver;
        driver.runWithScene(sceneOf("old.png"));
        driver.frame();
        driver.director().replaceScene(TransitionFade::create(0.5F, sceneOf("new.png")));
        // Half of the 0.5 s fade has run, so the old scene and its sprite still exist and keep the
        // picture in use.
        driver.advance(0.25F);
        EXPECT_NE(cache.getTextureForKey("old.png"), nullptr) << "shown until the fade ends";
        driver.advance(0.5F);
        // At 0.75 s the fade is over and the old scene is gone, so nothing uses its picture any
        // more.
        EXPECT_EQ(cache.getTextureForKey("old.png"), nullptr);
        EXPECT_NE(cache.getTextureForKey("new.png"), nullptr);
    }
    // Both singletons outlive the driver. Destroying them keeps cached pictures and the temporary
    // root path from reaching later tests; the cache reference above is invalid from here on.
    TextureCache::destroyInstance();
    FileUtils::destroyInstance();
}

// A node that counts live instances.
class Counted : public Node {
public:
    static Counted* create() {
        auto* node = new Counted();
        return autoreleased(node, node->init());
    }
    ~Counted() override { --alive; }
    // Static and not reset by the fixture, so a test that reads it sets it to 0 first.
    static inline int alive = 0;

private:
    Counted() { ++alive; }
};

TEST_F(DirectorTest, EachFrameDrainsThePoolAndEndingExitsTheSceneForGood) {
    Counted::alive = 0;
    LoggingScene* a = scene("A");
    driver.runWithScene(a);
    // Only the pool holds this one, so the frame's drain frees it, while the next is also retained
    // by its parent and survives.
    Counted::create();
    a->addChild(Counted::create());
    driver.frame();
    EXPECT_EQ(Counted::alive, 1) << "only the node added to the scene is left";
    EXPECT_EQ(AutoreleasePool::current().size(), 0u);
    // Like a scene change, ending takes effect in the next frame, which exits the running scene
    // and frees it.
    driver.director().end();
    driver.frame();
    EXPECT_TRUE(driver.director().hasEnded());
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_EQ(log.back(), "A.exit");
    // After the end a new scene is not taken up: the request leaves the running scene null.
    driver.director().replaceScene(Scene::create());
    driver.frame();
    EXPECT_EQ(driver.director().getRunningScene(), nullptr);
}

TEST_F(DirectorTest, TheNotificationNodeRunsAndDrawsAboveEveryScene) {
    driver.runWithScene(Scene::create());
    LayerColor* toast = LayerColor::create(Color4B(9, 9, 9, 255), 100, 40);
    driver.director().setNotificationNode(toast);
    // The action has to run although the node belongs to no scene. Two steps of 0.25 s complete
    // the 0.5 s fade, so the opacity reaches 0, while after the first step the toast is still
    // drawn.
    toast->runAction(FadeOut::create(0.5f));
    driver.director().replaceScene(LayerColorScene());
    driver.advance(0.25f);
    ASSERT_FALSE(driver.renderer().lastFrame().empty());
    // The last quad is drawn on top, and a red value of 9 shows that it is the toast and not the
    // layer of the new scene.
    EXPECT_EQ(driver.renderer().lastFrame().back().quad.color.r, 9);
    driver.advance(0.25f);
    EXPECT_EQ(toast->getOpacity(), 0);
}

TEST(DirectorShutdown, DestroyingTheDirectorMidTransitionFreesBothScenes) {
    Counted::alive = 0;
    {
        Driver driver;
        Scene* a = Scene::create();
        a->addChild(Counted::create());
        driver.runWithScene(a);
        Scene* b = Scene::create();
        b->addChild(Counted::create());
        driver.director().replaceScene(TransitionSlideInR::create(1, b));
        // Stops halfway through the slide, when both scenes are alive, so leaving the block has to
        // free the outgoing and the incoming one.
        driver.advance(0.5f);
        EXPECT_EQ(Counted::alive, 2);
    }
    EXPECT_EQ(Counted::alive, 0);
}

// --- frames drawn only when something changed ---------------------------------------------------

struct IdleCase {
    const char* name;
    // Runs after the scene has been entered and drawn once, and brings about the situation to be
    // measured.
    std::function<void(Driver&, Scene&)> setUp;
    // Expected seconds until the next frame is needed; infinity means that nothing known so far
    // will need one.
    double idle;
};

TEST(DirectorIdleTime, IsZeroWhileTheNextFrameHasWorkAndTheTimeToTheNextTimerOtherwise) {
    constexpr double kForever = std::numeric_limits<double>::infinity();
    // On screen, and drawn there already.
    const auto paused = [](Driver& driver, Scene& scene) {
        Node* node = Node::create();
        scene.addChild(node);
        node->pause();
        // Adding the node is itself a change. Left undrawn it would make the idle time 0 and hide
        // what the paused timer or action contributes.
        driver.frame();
        return node;
    };
    const IdleCase cases[] = {
        {"nothing scheduled", [](Driver&, Scene&) {}, kForever},
        {"a timer every 0.5 s, 0.2 s in",
         [](Driver& d, Scene& s) {
             // With 0.2 s of the 0.5 s interval gone, 0.3 s remain.
             s.schedule([](float) {}, 0.5f, "tick");
             d.advance(0.2f);
         },
         0.3},
        {"a timer 2 s from now", [](Driver&, Scene& s) { s.scheduleOnce([](float) {}, 2, "once"); },
         2},
        {"a timer of a paused node",
         [&](Driver& d, Scene& s) { paused(d, s)->schedule([](float) {}, 0.5f, "tick"); },
         kForever},
        {"a per-frame update", [](Driver&, Scene& s) { s.scheduleUpdate(); }, 0},
        {"a per-frame timer", [](Driver&, Scene& s) { s.schedule([](float) {}, 0, "frame"); }, 0},
        {"a running action", [](Driver&, Scene& s) { s.runAction(DelayTime::create(5)); }, 0},
        {"an action of a paused node",
         [&](Driver& d, Scene& s) { paused(d, s)->runAction(DelayTime::create(5)); }, kForever},
        {"a change not drawn yet", [](Driver&, Scene& s) { s.setPosition(1, 0); }, 0},
        {"work from another thread",
         [](Driver& d, Scene&) {
             // Joining makes sure that the work is in the queue before the idle time is read.
             std::thread([&d] { d.director().runOnMainThread([] {}); }).join();
         },
         0},
        {"a scene change", [](Driver& d, Scene&) { d.director().replaceScene(Scene::create()); },
         0},
        {"a paused director with a timer",
         [](Driver& d, Scene& s) {
             s.schedule([](float) {}, 0.5f, "tick");
             d.director().pause();
         },
         kForever},
        {"a stopped loop with a change",
         [](Driver& d, Scene& s) {
             // A stopped loop draws nothing, so even a pending change gives the host no reason to
             // wake.
             d.director().stopAnimation();
             s.setPosition(1, 0);
         },
         kForever},
    };
    for (const IdleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Driver driver;
        // Set before the first frame, so that setUp starts from a scene with nothing left to draw.
        driver.director().setDrawOnlyWhenChanged(true);
        Scene* scene = Scene::create();
        driver.runWithScene(scene);
        c.setUp(driver, *scene);
        const double idle = driver.director().getIdleTime();
        // Infinity is compared exactly, because infinity minus infinity is NaN and a check by
        // distance would fail.
        if (c.idle == kForever) {
            EXPECT_EQ(idle, kForever);
        } else {
            EXPECT_NEAR(idle, c.idle, 1e-5);
        }
    }
}

TEST(DirectorIdleTime, AHostThatSleepsThroughItKeepsEveryTimerExact) {
    Driver driver;
    driver.director().setDrawOnlyWhenChanged(true);
    Scene* scene = Scene::create();
    driver.runWithScene(scene);
    std::vector<double> calls;
    const auto now = [&] { return driver.clock().now(); };
    scene->schedule([&](float) { calls.push_back(now()); }, 0.25f, "quarter");
    scene->scheduleOnce([&](float) { calls.push_back(now()); }, 0.6f, "once");
    const double start = now();
    int frames = 0;
    // The small margin avoids a sixth frame when the float steps add up to slightly less than 1.
    while (now() - start < 1.0 - 1e-6) {
        // The desktop loop: at most one frame per 1/60 s, else asleep until the next timer.
        driver.frame(
            static_cast<float>(std::max<double>(Driver::FRAME, driver.director().getIdleTime())));
        ++frames;
    }
    ASSERT_EQ(calls.size(), 5U);
    // Four calls of the quarter timer and one of the other. The waits are 0.25, 0.25, 0.1, 0.15
    // and 0.25 s, so each sleep has to follow whichever timer comes next, and a late wake-up would
    // show in later entries.
    const double expected[] = {0.25, 0.5, 0.6, 0.75, 1.0};
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_NEAR(calls[i] - start, expected[i], 1e-5) << i;
    }
    EXPECT_EQ(frames, 5) << "one frame per timer call, none between";
    // The timers fire without changing anything visible, so only the frame drawn by runWithScene
    // counts.
    EXPECT_EQ(driver.director().getDrawnFrames(), 1U) << "and nothing to draw since the first";
}

TEST(DirectorIdleTime, WorkQueuedFromAnotherThreadWakesTheHost) {
    Driver driver;
    driver.runWithScene(Scene::create());
    std::atomic<int> wakeUps = 0;
    driver.director().setMainThreadWakeUp([&] { ++wakeUps; });
    bool ran = false;
    std::thread([&] { driver.director().runOnMainThread([&] { ran = true; }); }).join();
    // Checked before another frame runs: the wake-up has to come with the queueing itself, since a
    // sleeping host would not start the frame that runs the work.
    EXPECT_EQ(wakeUps, 1);
    driver.frame();
    EXPECT_TRUE(ran);
}

// --- design area in the frame -----------------------------------------------------------------

struct LetterboxCase {
    Size frame;
    Vec2 designOrigin;  // where the design area's corner is drawn, in the area drawn
    Vec2 frameCentre;   // the frame point at the design area's centre
};

TEST(DirectorShowAll, CentresTheWholeDesignAreaAndMapsTouchesIntoIt) {
    // The scale is the smaller of the two ratios. For 960 x 800 that is min(2, 1) = 1, leaving
    // (960 - 480) / 2 = 240 on each side; for 480 x 1000 it is min(1, 1.25) = 1, leaving 100 above
    // and below. For 600 x 1000 both ratios are 1.25 and no border is left.
    const LetterboxCase cases[] = {
        {Size(960, 800), Vec2(240, 0), Vec2(480, 400)},   // wider: borders left and right
        {Size(480, 1000), Vec2(0, 100), Vec2(240, 500)},  // taller: above and below
        {Size(600, 1000), Vec2(0, 0), Vec2(300, 500)},    // the design's own shape, scaled
    };
    for (const LetterboxCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.frame.width) + " x " + std::to_string(c.frame.height));
        Driver driver;
        Director& director = driver.director();
        director.setDesignResolutionSize(480, 800, ResolutionPolicy::SHOW_ALL);
        director.setFrameSize(c.frame.width, c.frame.height);
        driver.runWithScene(LayerColorScene());
        const auto& quads = driver.renderer().lastFrame();
        ASSERT_EQ(quads.size(), 1U);
        EXPECT_EQ(quads[0].quad.transform.apply(Vec2()), c.designOrigin);
        EXPECT_EQ(quads[0].clip, Rect(c.designOrigin, Size(480, 800)))
            << "nothing is drawn in the borders";
        const Vec2 centre = director.convertFrameToDesign(c.frameCentre);
        EXPECT_NEAR(centre.x, 240, 1e-3);
        EXPECT_NEAR(centre.y, 400, 1e-3);
    }
}

TEST(DirectorShowAll, TouchesInTheBordersLandOutsideTheDesignArea) {
    Driver driver;
    Director& director = driver.director();
    director.setDesignResolutionSize(480, 800, ResolutionPolicy::SHOW_ALL);
    director.setFrameSize(960, 800);
    // At scale 1 the left border is 240 wide, so x = 100 maps to -140 and x = 900 to 660. Values
    // are not clamped to the design area, so a border touch cannot hit something at its edge.
    EXPECT_LT(director.convertFrameToDesign(Vec2(100, 400)).x, 0);
    EXPECT_GT(director.convertFrameToDesign(Vec2(900, 400)).x, 480);
    // Frame y grows downwards from the top and design y upwards from the bottom, so the bottom row
    // of the frame is design y = 0.
    EXPECT_EQ(director.convertFrameToDesign(Vec2(240, 800)), Vec2(0, 0));
}

// Frame pixels for a design point (what a host's synthetic touches need) come back to the same
// design point, letterboxed or stretched.
TEST(DirectorDesignToFrame, UndoesTheFrameToDesignMapping) {
    for (const ResolutionPolicy policy :
         {ResolutionPolicy::SHOW_ALL, ResolutionPolicy::EXACT_FIT}) {
        // The last size needs both scale and border under SHOW_ALL: min(2.92, 1.625) = 1.625 makes
        // the area 780 wide and leaves 310 on each side. Under EXACT_FIT the axes scale
        // separately, for example by 2 and 1 at 960 x 800.
        for (const Size frame : {Size(960, 800), Size(480, 1000), Size(1400, 1300)}) {
            SCOPED_TRACE(std::to_string(frame.width) + " x " + std::to_string(frame.height));
            Driver driver;
            Director& director = driver.director();
            director.setDesignResolutionSize(480, 800, policy);
            director.setFrameSize(frame.width, frame.height);
            for (const Vec2 point : {Vec2(0, 0), Vec2(240, 400), Vec2(480, 800), Vec2(86, 517)}) {
                const Vec2 back =
                    director.convertFrameToDesign(director.convertDesignToFrame(point));
                EXPECT_NEAR(back.x, point.x, 1e-3);
                EXPECT_NEAR(back.y, point.y, 1e-3);
            }
        }
    }
    Driver driver;
    Director& director = driver.director();
    director.setDesignResolutionSize(480, 800, ResolutionPolicy::SHOW_ALL);
    director.setFrameSize(960, 800);
    // A round trip would also pass if both directions shared the same mistake, so one result is
    // checked by value: x = 0 + 240, and y = 800 - 0 because of the flipped axis.
    EXPECT_EQ(director.convertDesignToFrame(Vec2(0, 0)), Vec2(240, 800)) << "past the left border";
}

}  // namespace
