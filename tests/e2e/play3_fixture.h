#pragma once

// The noughts-and-crosses scene run headless in a test world: null renderer, virtual time, the
// recording test host, the null audio engine, the real assets and a fresh writable folder.

#include <gtest/gtest.h>
#include <json/value.h>

#include <array>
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
#include "gridora/engines/grd_engine.h"
#include "gridora/host/host_calls.h"
#include "gridora/play/game_data.h"
#include "gridora/play/p3_omok_ai_thread.h"
#include "gridora/play/play3_scene.h"
#include "gridora/testing/recording_host.h"
#include "gridora/testing/test_world.h"
#include "gridora/util/json_text.h"
#include "gridora/util/ztutils.h"

namespace gridora::e2e {

enum class Outcome { Won, Drawn, Lost };

class Play3Fixture : public ::testing::Test {
protected:
    static constexpr int kMaxSteps = 200;

    void SetUp() override {
        world_ = std::make_unique<testing::TestWorld>(worldOptions());
        driver_ = &world_->driver();
        host_ = &world_->host();
        audio_ = &world_->audio();
        host_->script(host::methods::kGetLanguage, deviceLanguage());
        host_->script(host::methods::kGetCountry, deviceCountry());
        P3_OmokAiThread::setThinkDelayScale(0);
        ASSERT_NE(AppManager::sharedAppManager(), nullptr);
    }

    void TearDown() override {
        scene_ = nullptr;
        world_.reset();
        P3_OmokAiThread::setThinkDelayScale(1);
    }

    // The real assets on the null renderer, unless a test says otherwise.
    virtual testing::TestWorld::Options worldOptions() {
        return {.assetsRoot = GRIDORA_ASSETS_DIR, .searchPaths = {"gfx/game/small", "gfx/game/en"}};
    }
    // What the host reports as the device's language (it picks the text table) and country.
    virtual std::string deviceLanguage() const { return "en_US"; }
    virtual std::string deviceCountry() const { return "US"; }

    // Starts the scene in a mode, the local (or first) player holding the crosses.
    void start(int mode, uint32_t seed = 1) {
        Play3Scene::m_gamemode = mode;
        AppManager::sharedAppManager()->playSettings.firstMove = true;
        driver_->runWithScene(Play3Scene::scene());
        scene_ = currentScene();
        ASSERT_NE(scene_, nullptr);
        // The manager seeds from the clock: the computer's play is fixed from here on.
        ztutils::srand(seed);
    }

    Play3Scene* currentScene() const {
        engine2d::Scene* running = driver_->director().getRunningScene();
        if (auto* transition = dynamic_cast<engine2d::TransitionScene*>(running)) {
            running = transition->getInScene();
        }
        for (const auto& child : running->getChildren()) {
            if (auto* layer = dynamic_cast<Play3Scene*>(child.get())) {
                return layer;
            }
        }
        return nullptr;
    }

    P3_GameData& game() const { return *scene_->getGameData(); }
    int32_t state() const { return game().state; }

    // Frames until the game is in play (the start effect lasts 1.8 s).
    void untilPlaying() {
        for (int i = 0; i < kMaxSteps && state() != kStatePlaying; ++i) {
            driver_->advance(0.1F);
        }
        ASSERT_EQ(state(), kStatePlaying);
    }

    engine2d::Vec2 cellPoint(int row, int column) const {
        return scene_->getBoard()->convertToWorldSpace(Play3Scene::cellCentre(row, column));
    }

    void tapCell(int row, int column) {
        const engine2d::Vec2 point = cellPoint(row, column);
        driver_->tap(point.x, point.y);
    }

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

    // The computer's move: the worker has finished and the next poll has placed it.
    void computerMoves() {
        if (P3_OmokAiThread::getThinkDelayScale() <= 1) {
            scene_->getAiThread().waitUntilDone();
        }
        const int32_t turn = game().turn;
        stepUntil([&] { return game().turn != turn || state() != kStatePlaying; });
    }

    // The board takes touches again once the last stone's placing animation is over.
    void untilBoardOpen() {
        stepUntil([&] { return scene_->getBoard()->getTouchEnable() || state() != kStatePlaying; });
    }

    int stonesOnBoard() const {
        int count = 0;
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                count += scene_->getEngine()->O_get_point(row, column) != 0 ? 1 : 0;
            }
        }
        return count;
    }

    // The best cell for `code` by full search; among equal cells the one that leaves the
    // opponent the most losing replies, so that an imperfect computer can be beaten.
    std::array<int, 2> bestCell(int code) const {
        std::array<int, 9> cells{};
        for (int i = 0; i < 9; ++i) {
            cells[static_cast<std::size_t>(i)] = scene_->getEngine()->O_get_point(i / 3, i % 3);
        }
        int best = -1;
        int bestValue = -2;
        int bestTraps = -1;
        for (int i = 0; i < 9; ++i) {
            if (cells[static_cast<std::size_t>(i)] != 0) {
                continue;
            }
            cells[static_cast<std::size_t>(i)] = code;
            const int value = -negamax(cells, 3 - code);
            int traps = 0;
            for (int j = 0; j < 9 && value >= 0 && !lineOf(cells, code); ++j) {
                if (cells[static_cast<std::size_t>(j)] == 0) {
                    cells[static_cast<std::size_t>(j)] = 3 - code;
                    traps += negamax(cells, code) > 0 ? 1 : 0;
                    cells[static_cast<std::size_t>(j)] = 0;
                }
            }
            cells[static_cast<std::size_t>(i)] = 0;
            if (value > bestValue || (value == bestValue && traps > bestTraps)) {
                best = i;
                bestValue = value;
                bestTraps = traps;
            }
        }
        return {best / 3, best % 3};
    }

    // Plays the local side's moves with `think` until the game is over, the computer answering;
    // then on to the start effect of the next game of the run, or to the final result.
    template <class Think>
    Outcome playSingleGame(Think think) {
        untilPlaying();
        for (int step = 0; step < kMaxSteps && state() == kStatePlaying; ++step) {
            if (game().turn == game().my->stone) {
                think();
            } else {
                computerMoves();
            }
        }
        EXPECT_EQ(state(), kStateClosingSingle);
        const Outcome outcome =
            game().draw ? Outcome::Drawn : (game().won ? Outcome::Won : Outcome::Lost);
        EXPECT_TRUE(stepUntil(
            [&] { return state() == kStateStartEffect || state() == kStateResultShown; }));
        return outcome;
    }

    Outcome playBest() {
        return playSingleGame([this] {
            untilBoardOpen();
            if (state() == kStatePlaying) {
                const auto [row, column] = bestCell(game().my->stone);
                tapCell(row, column);
            }
        });
    }

    // The computer never gets its move in within its 15 s, so the player completes row 0 (the
    // bottom row).
    Outcome playAgainstAStalledComputer() {
        P3_OmokAiThread::setThinkDelayScale(1e9);
        int column = 0;
        const Outcome outcome = playSingleGame([&] {
            untilBoardOpen();
            tapCell(0, column++);
        });
        P3_OmokAiThread::setThinkDelayScale(0);
        return outcome;
    }

    // Never moves: every move of the local side times out and the computer wins in the end.
    Outcome playNothing() {
        return playSingleGame([this] {
            const int32_t turn = game().turn;
            stepUntil([&] { return game().turn != turn || state() != kStatePlaying; });
        });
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

    void tapPause() { driver_->tap(440, 650); }

    void tapNode(const std::string& name) {
        engine2d::Node* node = named(name);
        ASSERT_NE(node, nullptr) << name;
        const engine2d::Vec2 centre = node->convertToWorldSpaceAR(engine2d::Vec2());
        driver_->tap(centre.x, centre.y);
    }

    std::unique_ptr<testing::TestWorld> world_;
    engine2d::testing::Driver* driver_ = nullptr;
    host::RecordingHost* host_ = nullptr;
    engine2d::NullAudioEngine* audio_ = nullptr;
    Play3Scene* scene_ = nullptr;

private:
    static bool lineOf(const std::array<int, 9>& cells, int code) {
        static constexpr int kLines[8][3] = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {0, 3, 6},
                                             {1, 4, 7}, {2, 5, 8}, {0, 4, 8}, {2, 4, 6}};
        for (const auto& line : kLines) {
            if (cells[static_cast<std::size_t>(line[0])] == code &&
                cells[static_cast<std::size_t>(line[1])] == code &&
                cells[static_cast<std::size_t>(line[2])] == code) {
                return true;
            }
        }
        return false;
    }

    // +1 when `code`, to move, wins with best play, 0 for a draw, -1 for a loss.
    static int negamax(std::array<int, 9>& cells, int code) {
        if (lineOf(cells, 3 - code)) {
            return -1;
        }
        int best = -2;
        for (int& cell : cells) {
            if (cell == 0) {
                cell = code;
                const int value = -negamax(cells, 3 - code);
                cell = 0;
                best = std::max(best, value);
            }
        }
        return best == -2 ? 0 : best;
    }
};

}  // namespace gridora::e2e
