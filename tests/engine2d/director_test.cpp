#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine2d/action/ActionInterval.h"
#include "engine2d/input/EventDispatcher.h"
#include "engine2d/render/null/NullRenderer.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Layer.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/scene/Transition.h"
#include "engine2d/testing/Driver.h"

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
    std::vector<std::string>* log_;
};

using Log = std::vector<std::string>;

TEST(Director, ReplacingWithoutTransitionExitsTheOldSceneBeforeTheNewEnters) {
    Driver driver;
    Log log;
    driver.runWithScene(LoggingScene::create("A", &log));
    driver.director().replaceScene(LoggingScene::create("B", &log));
    EXPECT_EQ(log, (Log{"A.enter", "A.enterDone"})) << "the change waits for the frame's end";
    driver.frame();
    EXPECT_EQ(log,
              (Log{"A.enter", "A.enterDone", "A.exitStart", "A.exit", "B.enter", "B.enterDone"}));
}

}  // namespace
