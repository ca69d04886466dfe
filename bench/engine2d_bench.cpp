// Frame, timer and touch costs of the engine core on the null renderer.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine2d/action/ActionInterval.h"
#include "engine2d/input/EventDispatcher.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Layer.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/testing/Driver.h"
#include "engine2d/time/Scheduler.h"

namespace {

using namespace engine2d;
using engine2d::testing::Driver;

// 1,000 nodes: 50 groups of a coloured panel with 19 children, every fifth node drawing a quad.
Scene* buildTree(int nodes) {
    Scene* scene = Scene::create();
    int made = 0;
    while (made < nodes) {
        Node* group = LayerColor::create(Color4B(10, 20, 30, 200), 100, 60);
        group->setPosition(static_cast<float>(made % 480), static_cast<float>(made % 800));
        scene->addChild(group, made % 3);
        ++made;
        for (int i = 0; i < 19 && made < nodes; ++i, ++made) {
            Node* child = (made % 5 == 0)
                              ? static_cast<Node*>(LayerColor::create(Color4B::WHITE, 20, 20))
                              : Node::create();
            child->setPosition(static_cast<float>(i * 5), static_cast<float>(i * 3));
            child->setRotation(static_cast<float>(i * 7));
            group->addChild(child, i % 4 - 1);
        }
    }
    return scene;
}

void runActions(Scene* scene, int actions) {
    int started = 0;
    for (const auto& group : scene->getChildren()) {
        for (const auto& child : group->getChildren()) {
            if (started == actions) {
                return;
            }
            switch (started++ % 4) {
                case 0:
                    child->runAction(RepeatForever::create(Sequence::create(
                        MoveBy::create(0.5f, Vec2(10, 0)), MoveBy::create(0.5f, Vec2(-10, 0)))));
                    break;
                case 1:
                    child->runAction(RepeatForever::create(RotateBy::create(1, 360)));
                    break;
                case 2:
                    child->runAction(RepeatForever::create(
                        Sequence::create(FadeTo::create(0.4f, 0), FadeTo::create(0.4f, 255))));
                    break;
                default:
                    child->runAction(RepeatForever::create(Spawn::create(
                        ScaleTo::create(0.3f, 1.2f), TintTo::create(0.3f, 200, 100, 50))));
                    break;
            }
        }
    }
}

void BM_Frame1000Nodes200Actions(benchmark::State& state) {
    Driver driver;
    Scene* scene = buildTree(1000);
    runActions(scene, 200);
    driver.runWithScene(scene);
    driver.advance(1);
    for (auto _ : state) {
        driver.frame();
    }
    state.counters["quads"] = static_cast<double>(driver.renderer().lastFrame().size());
}
BENCHMARK(BM_Frame1000Nodes200Actions)->Unit(benchmark::kMicrosecond);

// Timers of the interval kinds the game uses, from every frame to once a second.
void BM_Scheduler1000TimersPerFrame(benchmark::State& state) {
    Scheduler scheduler;
    static const float intervals[] = {0.0f, 1.0f / 60, 0.02f, 0.1f, 0.5f, 1.0f, 1.8f, 15.0f};
    long long calls = 0;
    std::vector<int> targets(1000);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        scheduler.schedule([&calls](float) { ++calls; }, &targets[i], intervals[i % 8], false,
                           "timer");
    }
    for (auto _ : state) {
        scheduler.update(1.0f / 60);
    }
    state.counters["calls/frame"] =
        benchmark::Counter(static_cast<double>(calls) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Scheduler1000TimersPerFrame)->Unit(benchmark::kMicrosecond);

// A touch (down and up) offered to 200 one-by-one listeners that all decline it, in a tree of
// 1,000 nodes, then to an all-at-once listener: the longest path a touch can take.
void BM_TouchThrough200Listeners(benchmark::State& state) {
    Driver driver;
    Scene* scene = buildTree(1000);
    driver.runWithScene(scene);
    EventDispatcher* dispatcher = driver.director().getEventDispatcher();
    std::vector<Node*> owners;
    for (const auto& group : scene->getChildren()) {
        for (const auto& child : group->getChildren()) {
            owners.push_back(child.get());
        }
    }
    owners.resize(200);
    for (Node* owner : owners) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [](Touch* t, Event*) { return t->getLocation().x < 0; };
        dispatcher->addEventListenerWithSceneGraphPriority(listener, owner);
    }
    auto* layer = EventListenerTouchAllAtOnce::create();
    int heard = 0;
    layer->onTouchesBegan = [&heard](const std::vector<Touch*>&, Event*) { ++heard; };
    dispatcher->addEventListenerWithSceneGraphPriority(layer, scene);
    driver.frame();
    for (auto _ : state) {
        driver.tap(240, 400);
    }
    benchmark::DoNotOptimize(heard);
    state.counters["listeners"] = static_cast<double>(dispatcher->getListenerCount());
}
BENCHMARK(BM_TouchThrough200Listeners)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
