#pragma once

// A play scene run headless in a test world: null renderer, virtual time, the recording test
// host, the null audio engine, the real assets and a fresh writable folder. What both boards'
// flow tests read and tap; each board's fixture adds its own moves.

#include <gtest/gtest.h>
#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

#include "engine2d/media/NullAudioEngine.h"
#include "engine2d/scene/Label.h"
#include "engine2d/testing/Driver.h"
#include "gridora/app/app_manager.h"
#include "gridora/host/host_calls.h"
#include "gridora/play/computer_worker.h"
#include "gridora/play/game_data.h"
#include "gridora/play/pause_layer_base.h"
#include "gridora/testing/recording_host.h"
#include "gridora/testing/test_world.h"
#include "gridora/ui/pop_layer.h"
#include "gridora/ui/tiled_sprite.h"
#include "gridora/util/json_text.h"
#include "gridora/util/ztutils.h"
#include "tests/e2e/running_layer.h"

namespace gridora::e2e {

template <class Scene>
class PlaySceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        world_ = std::make_unique<testing::TestWorld>(worldOptions());
        driver_ = &world_->driver();
        host_ = &world_->host();
        audio_ = &world_->audio();
        host_->script(host::methods::kGetLanguage, deviceLanguage());
        host_->script(host::methods::kGetCountry, deviceCountry());
        ComputerWorker::setThinkDelayScale(0);
        ASSERT_NE(AppManager::sharedAppManager(), nullptr);
    }

    void TearDown() override {
        scene_ = nullptr;
        world_.reset();
        ComputerWorker::setThinkDelayScale(1);
    }

    // The real assets on the null renderer, unless a test says otherwise.
    virtual testing::TestWorld::Options worldOptions() {
        return {.assetsRoot = GRIDORA_ASSETS_DIR, .searchPaths = {"gfx/game/small", "gfx/game/en"}};
    }
    // What the host reports as the device's language (it picks the text table) and country.
    virtual std::string deviceLanguage() const { return "en_US"; }
    virtual std::string deviceCountry() const { return "US"; }

    AppManager& app() const { return *AppManager::sharedAppManager(); }

    // The scene showing, also while the transition to it runs.
    Scene* currentScene() const { return runningLayer<Scene>(*driver_); }

    auto& game() const { return *scene_->getGameData(); }
    int32_t state() const { return game().state; }

    // Frame by frame until `done` holds; false when it did not within `seconds`.
    template <class Done>
    bool stepUntil(Done done, float seconds = 20.0F) {
        for (float t = 0; t < seconds; t += engine2d::testing::Driver::FRAME) {
            if (done()) {
                return true;
            }
            driver_->frame();
        }
        return done();
    }

    // The board takes touches again once the last stone's placing animation is over.
    void untilBoardOpen() {
        stepUntil([&] { return scene_->getBoard()->getTouchEnable() || state() != kStatePlaying; });
    }

    // Host commands to the game service by their "command".
    std::vector<Json::Value> commands(const std::string& name) const {
        std::vector<Json::Value> found;
        for (const Json::Value& command : host_->gameServiceCommands()) {
            if (json::stringMember(command, "command") == name) {
                found.push_back(command);
            }
        }
        return found;
    }

    std::vector<std::string> toasts() const {
        std::vector<std::string> texts;
        for (const host::RecordedCall& call : host_->callsOf(host::methods::kMakeToast)) {
            texts.push_back(std::get<std::string>(call.args.at(0)));
        }
        return texts;
    }

    int soundsPlayed(const std::string& file) const {
        return audio_->count(engine2d::NullAudioEngine::Op::Play, "mfx/" + file);
    }

    // The node of that name on screen, else the first of that name.
    engine2d::Node* named(const std::string& name) const {
        engine2d::Node* shown = driver_->find([&name](const engine2d::Node& node) {
            return node.getName() == name && engine2d::testing::Driver::isVisibleOnScreen(&node);
        });
        return shown != nullptr ? shown : driver_->findByName(name);
    }
    bool shows(const std::string& name) const {
        const engine2d::Node* node = named(name);
        return node != nullptr && engine2d::testing::Driver::isVisibleOnScreen(node);
    }
    std::string labelText(const std::string& name) const {
        const auto* label = dynamic_cast<engine2d::Label*>(named(name));
        return label != nullptr ? label->getString() : "<none>";
    }
    int tile(const std::string& name) const {
        const auto* sprite = dynamic_cast<const TiledSprite*>(named(name));
        return sprite != nullptr ? sprite->getTileIndex() : -1;
    }

    PopLayer* popup() const {
        return dynamic_cast<PopLayer*>(driver_->find([](const engine2d::Node& node) {
            return dynamic_cast<const PopLayer*>(&node) != nullptr;
        }));
    }
    // A table's text as a popup shows it, "|" a line break.
    std::string shownText(const char* key) const {
        return ztutils::withLineBreaks(app().getstringDataStr(key));
    }

    void tapPause() { driver_->tap(440, 650); }
    void tapNode(const std::string& name) {
        engine2d::Node* node = named(name);
        ASSERT_NE(node, nullptr) << name;
        const engine2d::Vec2 centre = node->convertToWorldSpaceAR(engine2d::Vec2());
        driver_->tap(centre.x, centre.y);
    }
    bool overlayShown() const {
        return scene_->getPauseLayer()->getParent() == scene_ && shows("game/bar_continue.png");
    }

    std::unique_ptr<testing::TestWorld> world_;
    engine2d::testing::Driver* driver_ = nullptr;
    host::RecordingHost* host_ = nullptr;
    engine2d::NullAudioEngine* audio_ = nullptr;
    Scene* scene_ = nullptr;
};

}  // namespace gridora::e2e
