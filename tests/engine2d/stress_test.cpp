// Random scene churn from inside callbacks: timers, actions and listeners that add, remove,
// pause, stop and reschedule nodes while the engine walks them. Run under ASan, it checks that
// no such path touches freed memory or leaks a node.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine2d/action/ActionInstant.h"
#include "engine2d/action/ActionInterval.h"
#include "engine2d/input/EventDispatcher.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/testing/Driver.h"

namespace {

using namespace engine2d;
using engine2d::testing::Driver;

class Churn : public Node {
public:
    static Churn* create(std::mt19937* random) {
        auto* node = new Churn(random);
        return autoreleased(node, node->init());
    }
    ~Churn() override { --alive; }
    static inline int alive = 0;

    // One random change somewhere around this node; it may drop this node's last owner, and
    // still counts itself afterwards, as handlers do.
    void mutate() {
        change();
        ++mutations_;
    }

private:
    void change() {
        switch ((*random_)() % 10) {
            case 0:
                addChild(Churn::create(random_), static_cast<int>((*random_)() % 5) - 2);
                break;
            case 1:
                removeFromParentAndCleanup((*random_)() % 2 == 0);
                break;
            case 2:
                if (getChildrenCount() > 0) {
                    getChildren()[(*random_)() % getChildrenCount()]->removeFromParent();
                }
                break;
            case 3:
                runAction(Sequence::create(DelayTime::create(pick(0.3f)),
                                           CallFunc::create([this] { mutate(); }),
                                           MoveBy::create(pick(0.2f), Vec2(1, 1))));
                break;
            case 4:
                stopAllActions();
                break;
            case 5:
                isPaused() ? resume() : pause();
                break;
            case 6:
                scheduleOnce([this](float) { mutate(); }, pick(0.2f), "once");
                break;
            case 7:
                schedule([this](float) { mutate(); }, pick(0.1f), "repeat");
                break;
            case 8:
                schedule(&Churn::tick, pick(0.1f));
                break;
            default:
                unschedule("repeat");
                listen();
                break;
        }
    }

    explicit Churn(std::mt19937* random) : random_(random) { ++alive; }
    void tick(float /*dt*/) { mutate(); }
    float pick(float upTo) { return std::uniform_real_distribution<float>(0, upTo)(*random_); }
    void listen() {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch*, Event*) {
            mutate();
            return (*random_)() % 2 == 0;
        };
        listener->onTouchEnded = [this](Touch*, Event*) { mutate(); };
        listener->setSwallowTouches((*random_)() % 2 == 0);
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    }

    std::mt19937* random_;
    int mutations_ = 0;
};

TEST(Stress, RandomChurnFromCallbacksNeitherCrashesNorLeaks) {
    Churn::alive = 0;
    for (unsigned seed = 1; seed <= 5; ++seed) {
        std::mt19937 random(seed);
        {
            Driver driver;
            Scene* scene = Scene::create();
            driver.runWithScene(scene);
            for (int i = 0; i < 20; ++i) {
                scene->addChild(Churn::create(&random));
            }
            for (int frame = 0; frame < 600; ++frame) {
                const auto& children = scene->getChildren();
                if (!children.empty()) {
                    const RefPtr<Node> picked = children[random() % children.size()];
                    static_cast<Churn*>(picked.get())->mutate();
                }
                if (frame % 7 == 0) {
                    driver.tap(240, 400);
                }
                if (scene->getChildrenCount() < 5) {
                    scene->addChild(Churn::create(&random));
                }
                driver.frame(frame % 100 == 0 ? 1.5f : Driver::FRAME);
            }
        }
        EXPECT_EQ(Churn::alive, 0) << "seed " << seed;
    }
}

}  // namespace
