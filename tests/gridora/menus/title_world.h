#pragma once

// A title scene in a test world: null renderer, virtual time, the recording host, the real
// assets and a fresh writable folder.

#include <gtest/gtest.h>
#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

#include "engine2d/media/NullAudioEngine.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/scene/Transition.h"
#include "engine2d/testing/Driver.h"
#include "gridora/app/app_manager.h"
#include "gridora/host/host_calls.h"
#include "gridora/menus/title_scene.h"
#include "gridora/testing/recording_host.h"
#include "gridora/testing/test_world.h"
#include "gridora/util/json_text.h"

namespace gridora::menus_test {

// Its parts are public: table rows of the tests reach them.
class TitleWorld : public ::testing::Test {
public:
    void SetUp() override {
        world_ = std::make_unique<testing::TestWorld>(testing::TestWorld::Options{
            .assetsRoot = GRIDORA_ASSETS_DIR, .searchPaths = {"gfx/game/small", "gfx/game/en"}});
        host().script(host::methods::kGetLanguage, std::string("en_US"));
        host().script(host::methods::kGetCountry, std::string("US"));
        ASSERT_NE(AppManager::sharedAppManager(), nullptr);
    }

    void TearDown() override { world_.reset(); }

    // Puts a scene on screen at once, in place of the running one if there is one.
    void show(engine2d::Scene* scene) {
        driver().show(scene);
        driver().frame();
    }

    void openTitle() {
        show(TitleScene::scene());
        title_ = dynamic_cast<TitleScene*>(app().getMainLayer());
        ASSERT_NE(title_, nullptr);
    }

    AppManager& app() const { return *AppManager::sharedAppManager(); }
    engine2d::testing::Driver& driver() const { return world_->driver(); }
    host::RecordingHost& host() const { return world_->host(); }

    std::size_t calls(const host::HostMethod& method) const {
        return host().callsOf(method).size();
    }
    std::size_t commandsSent(const std::string& name) const {
        std::size_t count = 0;
        for (const Json::Value& command : host().gameServiceCommands()) {
            count += json::stringMember(command, "command") == name ? 1 : 0;
        }
        return count;
    }
    int clicks() const {
        return world_->audio().count(engine2d::NullAudioEngine::Op::Play, "mfx/btn_click.wav");
    }

    // After the next frame a transition runs towards a scene holding a T.
    template <class T>
    bool leavesFor() const {
        driver().frame();
        auto* transition =
            dynamic_cast<engine2d::TransitionScene*>(driver().director().getRunningScene());
        if (transition == nullptr) {
            return false;
        }
        for (const auto& child : transition->getInScene()->getChildren()) {
            if (dynamic_cast<T*>(child.get()) != nullptr) {
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<testing::TestWorld> world_;
    TitleScene* title_ = nullptr;
};

}  // namespace gridora::menus_test
