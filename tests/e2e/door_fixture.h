#pragma once

// The game against the development game-data server on a loopback port: a test world with the
// real assets, the server started in this process from a data file of the test's own, and the
// manager pointed at it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "apps/door-server/door_server.h"
#include "engine2d/platform/HttpClient.h"
#include "engine2d/scene/Label.h"
#include "gridora/app/app_manager.h"
#include "gridora/host/host_calls.h"
#include "gridora/menus/title_scene.h"
#include "gridora/server/var_list.h"
#include "gridora/testing/test_world.h"
#include "gridora/ui/pop_layer.h"
#include "gridora/util/ztutils.h"
#include "tests/e2e/running_layer.h"
#include "tests/support/loopback_http.h"

namespace gridora::e2e {

class DoorFixture : public ::testing::Test {
protected:
    // What the world is made with; the screens tests draw with the software renderer.
    virtual testing::TestWorld::Options worldOptions() {
        return {.assetsRoot = GRIDORA_ASSETS_DIR, .searchPaths = {"gfx/game/small", "gfx/game/en"}};
    }
    virtual std::string deviceLanguage() const { return "en_US"; }
    virtual std::string deviceCountry() const { return "US"; }

    void SetUp() override {
        world_ = std::make_unique<testing::TestWorld>(worldOptions());
        driver_ = &world_->driver();
        world_->host().script(host::methods::kGetLanguage, deviceLanguage());
        world_->host().script(host::methods::kGetCountry, deviceCountry());
        ASSERT_NE(AppManager::sharedAppManager(), nullptr);
        engine2d::Label::setDefaultLanguage(VarList::getInstance()->getSVR_VAR_Language());
        content_ = world_->root() / "content";
        std::filesystem::create_directories(content_);
    }

    void TearDown() override {
        AppManager::setDoorServer("");
        stopServer();
        world_.reset();
        engine2d::Label::setDefaultLanguage("");
    }

    // Starts the server on `data` (the data file's text) and points the manager at it.
    void startServer(const std::string& data, doorserver::Fault fault = doorserver::Fault::None) {
        const std::filesystem::path file = world_->root() / "door-data.json";
        std::ofstream(file) << data;
        server_ = std::make_unique<doorserver::DoorServer>(
            doorserver::Options{.dataFile = file.string(),
                                .claimsFile = (world_->root() / "claims.sqlite").string(),
                                .contentDir = content_.string(),
                                .fault = fault});
        ASSERT_EQ(server_->error(), "");
        const int port = server_->bind("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        serving_ = std::thread([this] { server_->listen(); });
        while (!server_->isRunning()) {
            std::this_thread::yield();
        }
        AppManager::setDoorServer("127.0.0.1", port);
    }
    void stopServer() {
        // Its kept-alive connections would hold the server's stop until they time out.
        engine2d::HttpClient::destroyInstance();
        if (server_) {
            server_->stop();
            serving_.join();
            server_.reset();
        }
    }
    // A file the server serves under /content/.
    void putContent(const std::string& name, const std::string& bytes) const {
        std::ofstream(content_ / name, std::ios::binary) << bytes;
    }

    AppManager& app() const { return *AppManager::sharedAppManager(); }
    VarList& vars() const { return *VarList::getInstance(); }
    engine2d::testing::Driver& driver() const { return world_->driver(); }

    // The game-information request and its answer with all that follows from it.
    void askDoor() {
        app().connectDoor();
        ASSERT_TRUE(frameUntil([this] { return !app().isDoorPending(); }));
    }
    bool frameUntil(const std::function<bool()>& done) {
        return loopback::frameUntil(driver(), done);
    }
    // A new title, in place of the running scene if there is one, past its entry.
    void openTitle() {
        driver().show(TitleScene::scene());
        driver().advance(0.6F);
    }
    TitleScene* title() const { return runningLayer<TitleScene>(driver()); }
    // The modal popup over the title, or null.
    PopLayer* popup() const {
        TitleScene* shown = title();
        if (shown == nullptr) {
            return nullptr;
        }
        for (const auto& child : shown->getChildren()) {
            if (auto* found = dynamic_cast<PopLayer*>(child.get()); found && !found->isClosed()) {
                return found;
            }
        }
        return nullptr;
    }
    std::string popupText() const {
        PopLayer* shown = popup();
        return shown != nullptr && shown->getMessageLabel() != nullptr
                   ? shown->getMessageLabel()->getString()
                   : std::string();
    }
    // Taps the popup's button of that picture name.
    void answer(const std::string& name) {
        PopLayer* shown = popup();
        ASSERT_NE(shown, nullptr);
        engine2d::Node* button = shown->getPanel()->getChildByName(name);
        ASSERT_NE(button, nullptr) << name;
        const engine2d::Vec2 at = button->convertToWorldSpaceAR(engine2d::Vec2());
        driver().tap(at.x, at.y);
        driver().advance(0.1F);
    }
    std::string tableText(const char* key) const {
        return ztutils::withLineBreaks(app().getstringDataStr(key));
    }

    std::unique_ptr<testing::TestWorld> world_;
    engine2d::testing::Driver* driver_ = nullptr;
    std::filesystem::path content_;
    std::unique_ptr<doorserver::DoorServer> server_;
    std::thread serving_;
};

}  // namespace gridora::e2e
