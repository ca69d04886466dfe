#pragma once

// The five-in-a-row scene run headless in a test world: null renderer, virtual time, the
// recording test host, the null audio engine, the real assets and a fresh writable folder.

#include <gtest/gtest.h>
#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

#include "engine2d/media/NullAudioEngine.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Label.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/scene/Transition.h"
#include "engine2d/testing/Driver.h"
#include "gridora/app/app_manager.h"
#include "gridora/engines/omok_board.h"
#include "gridora/host/host_calls.h"
#include "gridora/play/game_data.h"
#include "gridora/play/omok_ai_thread.h"
#include "gridora/play/pause_layer.h"
#include "gridora/play/play_scene.h"
#include "gridora/testing/recording_host.h"
#include "gridora/testing/test_world.h"
#include "gridora/ui/pop_layer.h"
#include "gridora/ui/tiled_sprite.h"
#include "gridora/util/json_text.h"
#include "gridora/util/ztutils.h"

namespace gridora::e2e {

class FiveFixture : public ::testing::Test {
protected:
    static constexpr int kMaxSteps = 400;
    // A thinking pause the computer never ends by itself: only its deadline ends its turn.
    static constexpr double kStalled = 1e9;

    struct Start {
        int mode = 0;
        int32_t level = 0;
        bool firstMove = true;
        int32_t doubleThree = 0;
    };

    void SetUp() override {
        world_ = std::make_unique<testing::TestWorld>(worldOptions());
        driver_ = &world_->driver();
        host_ = &world_->host();
        audio_ = &world_->audio();
        host_->script(host::methods::kGetLanguage, std::string("en_US"));
        host_->script(host::methods::kGetCountry, std::string("US"));
        OmokAiThread::setThinkDelayScale(0);
        ASSERT_NE(AppManager::sharedAppManager(), nullptr);
    }

    void TearDown() override {
        scene_ = nullptr;
        world_.reset();
        OmokAiThread::setThinkDelayScale(1);
        PlayScene::m_gamemode = 0;
        PlayScene::m_game33Mode = 0;
    }

    virtual testing::TestWorld::Options worldOptions() {
        return {.assetsRoot = GRIDORA_ASSETS_DIR, .searchPaths = {"gfx/game/small", "gfx/game/en"}};
    }

    AppManager& app() const { return *AppManager::sharedAppManager(); }

    void start(const Start& how) {
        PlayScene::m_gamemode = how.mode;
        PlayScene::m_game33Mode = how.doubleThree;
        app().playSettings.firstMove = how.firstMove;
        app().playSettings.level = how.level;
        driver_->runWithScene(PlayScene::scene());
        scene_ = currentScene();
        ASSERT_NE(scene_, nullptr);
        // The board seeds its stream from the clock: the computer's play is fixed from here on.
        O_srand48(1);
        ztutils::srand(1);
    }

    PlayScene* currentScene() const {
        engine2d::Scene* running = driver_->director().getRunningScene();
        if (auto* transition = dynamic_cast<engine2d::TransitionScene*>(running)) {
            running = transition->getInScene();
        }
        for (const auto& child : running->getChildren()) {
            if (auto* layer = dynamic_cast<PlayScene*>(child.get())) {
                return layer;
            }
        }
        return nullptr;
    }

    GameData& game() const { return *scene_->getGameData(); }
    int32_t state() const { return game().state; }
    bool myTurn() const { return game().turn == game().my->stone; }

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

    void untilPlaying() {
        ASSERT_TRUE(stepUntil([&] { return state() == kStatePlaying; }));
    }

    // The board takes touches again once the last stone's placing animation is over.
    void untilBoardOpen() {
        stepUntil([&] { return scene_->getBoard()->getTouchEnable() || state() != kStatePlaying; });
    }

    engine2d::Vec2 cellPoint(int row, int column) const {
        return scene_->cellOnScreen({row, column});
    }
    void tapCell(int row, int column) {
        const engine2d::Vec2 point = cellPoint(row, column);
        driver_->tap(point.x, point.y);
    }
    void tapOk() {
        const engine2d::Vec2 point = *scene_->placeButtonOnScreen();
        driver_->tap(point.x, point.y);
    }
    // Selects the cell and confirms it, as a player does.
    void place(int row, int column) {
        untilBoardOpen();
        tapCell(row, column);
        tapOk();
    }
    bool okEnabled() const { return okButton()->isEnabled(); }
    TouchSprite* okButton() const { return dynamic_cast<TouchSprite*>(named("game/ok_btn.png")); }

    // Frames until the turn has passed or the game is over: one long frame up to just before
    // `seconds` (so that nothing started in it runs on in it), then frames of 1/60 s.
    void passTurnAfter(float seconds) {
        const int32_t turn = game().turn;
        driver_->frame(seconds - 0.05F);
        stepUntil([&] { return game().turn != turn || state() != kStatePlaying; }, 1.0F);
    }
    // The side to move lets its clock run out.
    void timeOut() { passTurnAfter(kOmokMoveTime); }

    // The computer's move, placed by the scene's next poll. The scene draws on while the
    // computer thinks, as it does in the game (frames without time, so that its deadline waits).
    void computerMoves() {
        while (!scene_->getAiThread().isDone()) {
            driver_->frame(0.0F);
        }
        const int32_t turn = game().turn;
        stepUntil([&] { return game().turn != turn || state() != kStatePlaying; });
    }

    // A stalled computer's turn: its 40 s deadline passes it on without a stone.
    void computerSkipped() { passTurnAfter(OmokAiThread::kTiming.deadlineSeconds); }

    int stonesOnBoard(int code) const {
        int count = 0;
        for (int row = 0; row < 15; ++row) {
            for (int column = 0; column < 15; ++column) {
                count += O_get_point(row, column) == code ? 1 : 0;
            }
        }
        return count;
    }
    // Stones the player sees (their placing animation over).
    std::size_t stonesShown(const std::string& picture) const {
        return driver_
            ->findAll([&](const engine2d::Node& node) {
                return node.getName() == picture &&
                       engine2d::testing::Driver::isVisibleOnScreen(&node);
            })
            .size();
    }

    // Frames through the closing animation to the result screen.
    void toResult() {
        ASSERT_TRUE(stepUntil([&] { return state() == kStateResultShown; }, 10.0F));
        driver_->frame();
    }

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
    PlayScene* scene_ = nullptr;
};

}  // namespace gridora::e2e
