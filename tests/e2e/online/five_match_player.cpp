// five_match_player: one whole game (the application manager, the title and the play scenes on
// the null renderer and virtual time) with the desktop game service, its client of a gateway,
// driven line by line by a test that runs two of them against each other.
//
// Arguments: PORT CA_FILE PROFILE_ID DEVICE_KEY NAME [INVITE_NAME]. Every input line is one
// command, answered by one output line:
//   await CONDITION [VIRTUAL_SECONDS]   "ok", or "timeout" after 20 s of real time
//   tap X Y | tapnode NAME | tapcell ROW COLUMN | place ROW COLUMN | back | background
//   advance SECONDS                     "ok"
//   status                              one line of JSON: what the player sees
//   quit                                "bye"; the service ends as when the window closes
// Conditions: loggedin, title, play, state N, myturn, popup, pinged.
//
// Time: the game's clock is virtual. An await first steps frames as fast as it can, for at most
// its budget of virtual seconds (2 unless given), which covers what the game does by itself
// (the start effect, the stone's animation, a fade); past it, it waits for the other game the
// way a window does, one frame per frame's time. An answer of the game service (the service
// writes to a pipe as it hands one over) is pumped at once with a frame of
// kPumpFrame, also between commands, so that an idle game answers pings and
// moves as a running one does.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "apps/desktop/game_service/gateway_client.h"
#include "engine2d/scene/Director.h"
#include "engine2d/scene/Label.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/scene/Transition.h"
#include "engine2d/testing/Driver.h"
#include "gridora/app/app_manager.h"
#include "gridora/app/save_data.h"
#include "gridora/engines/omok_board.h"
#include "gridora/host/host_calls.h"
#include "gridora/host/native_entry.h"
#include "gridora/menus/menu_links.h"
#include "gridora/menus/title_scene.h"
#include "gridora/play/game_data.h"
#include "gridora/play/play_scene.h"
#include "gridora/service/host_answer_queue.h"
#include "gridora/testing/test_world.h"
#include "gridora/ui/pop_layer.h"
#include "gridora/ui/tiled_sprite.h"
#include "gridora/util/json_text.h"
#include "tests/support/json_line.h"

namespace {

using engine2d::testing::Driver;
using gridora::AppManager;
using gridora::PlayScene;
namespace service = gridora::desktop::game_service;

constexpr auto kRealBound = std::chrono::seconds(20);
constexpr int kBoardSide = 15;
constexpr int kFrameMs = 16;
// A frame just long enough for the manager's pump to take the next answer.
constexpr float kPumpFrame = AppManager::kPumpInterval * 1.05F;

class Player {
public:
    Player(int port, const std::string& caFile, const service::DeviceIdentity& device,
           const std::string& name, const std::string& invite)
        : world_({.assetsRoot = GRIDORA_ASSETS_DIR,
                  .searchPaths = {"gfx/game/small", "gfx/game/en"}}) {
        namespace m = gridora::host::methods;
        world_.host().script(m::kGetLanguage, std::string("en_US"));
        world_.host().script(m::kGetCountry, std::string("US"));
        if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
            std::abort();
        }
        service::GatewayClientSettings settings;
        settings.host = "127.0.0.1";
        settings.port = port;
        settings.caFile = caFile;
        settings.device = [device] { return std::optional<service::DeviceIdentity>(device); };
        settings.playerName = name;
        settings.inviteName = invite;
        settings.signInAtStart = true;
        service::GameServiceOutlets outlets;
        outlets.answer = [this](std::string text) {
            {
                Json::Value answer;
                gridora::json::parse(text, answer);
                std::lock_guard lock(heardMutex_);
                heard_.append(gridora::json::stringMember(answer, "command") + " " +
                              gridora::json::stringMember(answer, "ret_msg").substr(0, 60));
            }
            gridora::host::nativeZtPlayGameMessageEnd(std::move(text));
            const char byte = 1;
            [[maybe_unused]] const ssize_t ignored = write(wake_[1], &byte, 1);
        };
        outlets.show = [](const std::string&) {};
        service_ = std::make_unique<service::GatewayClient>(settings, outlets);
        world_.host().add(m::kZtPlayGameMessage,
                          [this](std::span<const gridora::host::HostArg> args) {
                              // The scene that goes with the world leaves after the service.
                              if (!service_ || args.empty()) {
                                  return gridora::host::HostResult(std::string());
                              }
                              const auto& text = std::get<std::string>(args[0]);
                              Json::Value command;
                              gridora::json::parse(text, command);
                              sent_.append(gridora::json::stringMember(command, "command"));
                              return gridora::host::HostResult(service_->command(text));
                          });
        AppManager::sharedAppManager();
        gridora::connectMenuScenes();
        driver().runWithScene(gridora::TitleScene::scene());
        driver().frame();
    }

    ~Player() {
        service_.reset();
        close(wake_[0]);
        close(wake_[1]);
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    int wakeFd() const { return wake_[0]; }

    // Brings in the answers that have arrived.
    void pumpArrived() {
        drainWake();
        while (answersWaiting()) {
            driver().frame(kPumpFrame);
        }
    }

    std::string run(const std::string& line) {
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        if (verb == "await") {
            std::string condition;
            std::string argument;
            in >> condition;
            if (condition == "state" || condition == "oppwin" || condition == "opplose") {
                in >> argument;
            }
            float budget = 2.0F;
            in >> budget;
            return await(condition, argument, budget) ? "ok" : "timeout " + status();
        }
        if (verb == "tap") {
            float x = 0;
            float y = 0;
            in >> x >> y;
            driver().tap(x, y);
        } else if (verb == "tapnode") {
            std::string name;
            in >> name;
            if (!tapNode(name)) {
                return "missing " + name;
            }
        } else if (verb == "tapcell" || verb == "place") {
            int row = 0;
            int column = 0;
            in >> row >> column;
            if (!place(row, column, verb == "place")) {
                return "no board";
            }
        } else if (verb == "back") {
            driver().backKey();
        } else if (verb == "background") {
            if (gridora::ZtLayer* layer = AppManager::sharedAppManager()->getMainLayer()) {
                layer->onPause();
            }
        } else if (verb == "advance") {
            float seconds = 0;
            in >> seconds;
            driver().advance(seconds);
        } else if (verb == "status") {
            return status();
        } else {
            return "unknown " + verb;
        }
        return "ok";
    }

private:
    Driver& driver() const { return world_.driver(); }
    AppManager& app() const { return *AppManager::sharedAppManager(); }

    // The pump takes one answer a frame, and none while a paused scene holds them.
    bool answersWaiting() const {
        return !gridora::service::hostAnswerQueue().empty() && !app().holdHostAnswers;
    }

    bool drainWake() const {
        char buffer[256];
        bool any = false;
        while (read(wake_[0], buffer, sizeof buffer) > 0) {
            any = true;
        }
        return any;
    }

    PlayScene* match() const {
        engine2d::Scene* running = driver().director().getRunningScene();
        if (running == nullptr || dynamic_cast<engine2d::TransitionScene*>(running) != nullptr) {
            return nullptr;
        }
        for (const auto& child : running->getChildren()) {
            if (auto* layer = dynamic_cast<PlayScene*>(child.get())) {
                return layer;
            }
        }
        return nullptr;
    }
    bool onTitle() const {
        engine2d::Scene* running = driver().director().getRunningScene();
        if (running == nullptr || dynamic_cast<engine2d::TransitionScene*>(running) != nullptr) {
            return false;
        }
        for (const auto& child : running->getChildren()) {
            if (dynamic_cast<gridora::TitleScene*>(child.get()) != nullptr) {
                return true;
            }
        }
        return false;
    }

    gridora::PopLayer* popup() const {
        return dynamic_cast<gridora::PopLayer*>(driver().find([](const engine2d::Node& node) {
            return dynamic_cast<const gridora::PopLayer*>(&node) != nullptr &&
                   Driver::isVisibleOnScreen(&node);
        }));
    }
    engine2d::Node* shown(const std::string& name) const {
        return driver().find([&](const engine2d::Node& node) {
            return node.getName() == name && Driver::isVisibleOnScreen(&node);
        });
    }

    bool holds(const std::string& condition, const std::string& argument) const {
        PlayScene* scene = match();
        if (condition == "loggedin") {
            return app().loggedIn;
        }
        if (condition == "title") {
            return onTitle();
        }
        if (condition == "play") {
            return scene != nullptr;
        }
        if (condition == "state") {
            return scene != nullptr && scene->getGameData()->state == std::stoi(argument);
        }
        if (condition == "oppwin" || condition == "opplose") {
            // The opponent's record as its last "sendsavedata" brought it.
            const gridora::PlayerGameInfo* opp =
                scene != nullptr ? scene->getGameData()->opp.get() : nullptr;
            return opp != nullptr &&
                   (condition == "oppwin" ? opp->win : opp->lose) == std::stoi(argument);
        }
        if (condition == "myturn") {
            return scene != nullptr && scene->getGameData()->state == gridora::kStatePlaying &&
                   scene->getGameData()->isMyturn() && scene->getBoard()->getTouchEnable();
        }
        if (condition == "popup") {
            return popup() != nullptr;
        }
        if (condition == "pinged") {
            // The last ping was answered within its 5 s.
            return scene != nullptr && scene->getPingQuality() > 0 && popup() == nullptr;
        }
        return false;
    }

    // Steps the game until the condition holds: frames while answers wait or virtual time is
    // left, otherwise it waits for the next answer.
    bool await(const std::string& condition, const std::string& argument, float budget) {
        const auto deadline = std::chrono::steady_clock::now() + kRealBound;
        while (!holds(condition, argument)) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            drainWake();
            if (answersWaiting()) {
                driver().frame(kPumpFrame);
            } else if (budget > 0) {
                driver().frame();
                budget -= Driver::FRAME;
            } else {
                // Past its budget the game runs as a window does, a frame in each frame's time
                // of waiting for the other game.
                pollfd wake{wakeFd(), POLLIN, 0};
                if (poll(&wake, 1, kFrameMs) == 0) {
                    driver().frame();
                }
            }
        }
        return true;
    }

    bool tapNode(const std::string& name) {
        engine2d::Node* node = shown(name);
        if (node == nullptr) {
            return false;
        }
        const engine2d::Vec2 centre = node->convertToWorldSpaceAR(engine2d::Vec2());
        driver().tap(centre.x, centre.y);
        return true;
    }

    bool place(int row, int column, bool confirm) {
        PlayScene* scene = match();
        if (scene == nullptr) {
            return false;
        }
        const engine2d::Vec2 point = scene->cellOnScreen({row, column});
        driver().tap(point.x, point.y);
        if (confirm) {
            const engine2d::Vec2 ok = *scene->placeButtonOnScreen();
            driver().tap(ok.x, ok.y);
        }
        return true;
    }

    std::string status() const {
        Json::Value out(Json::objectValue);
        const AppManager& manager = app();
        out["scene"] = match() != nullptr ? "play" : onTitle() ? "title" : "other";
        out["loggedIn"] = manager.loggedIn;
        // The game-service commands this game sent and the answers it heard, in order.
        out["sent"] = sent_;
        {
            std::lock_guard lock(heardMutex_);
            out["heard"] = heard_;
        }
        out["saveWin"] = manager.getSaveData().getWin();
        out["saveLose"] = manager.getSaveData().getLose();
        out["saveDraw"] = manager.getSaveData().getDraw();
        if (gridora::PopLayer* shownPopup = popup()) {
            out["popup"] = shownPopup->getMessageLabel()->getString();
        }
        const std::vector<gridora::host::RecordedCall> toasts =
            world_.host().callsOf(gridora::host::methods::kMakeToast);
        if (!toasts.empty()) {
            out["toast"] = std::get<std::string>(toasts.back().args.at(0));
        }
        if (PlayScene* scene = match()) {
            const gridora::GameData& game = *scene->getGameData();
            out["state"] = game.state;
            out["myStone"] = game.my->stone;
            out["turn"] = game.turn;
            out["oppWin"] = game.opp->win;
            out["oppLose"] = game.opp->lose;
            out["ping"] = scene->getPingQuality();
            out["okEnabled"] =
                dynamic_cast<gridora::TouchSprite*>(driver().findByName("game/ok_btn.png"))
                    ->isEnabled();
            const auto* sign = dynamic_cast<const gridora::TiledSprite*>(shown("sign"));
            out["sign"] = sign != nullptr ? sign->getTileIndex() : -1;
            out["markers"] = static_cast<int>(driver()
                                                  .findAll([](const engine2d::Node& node) {
                                                      return node.getName() == "game/not.png" &&
                                                             Driver::isVisibleOnScreen(&node);
                                                  })
                                                  .size());
            std::string board;
            for (int row = kBoardSide - 1; row >= 0; --row) {
                for (int column = 0; column < kBoardSide; ++column) {
                    board += ".XO"[gridora::O_get_point(row, column) % 3];
                }
                board += row > 0 ? "/" : "";
            }
            out["board"] = board;
        }
        return jsonline::write(out);
    }

    mutable gridora::testing::TestWorld world_;
    int wake_[2] = {-1, -1};
    Json::Value sent_{Json::arrayValue};
    mutable std::mutex heardMutex_;
    Json::Value heard_{Json::arrayValue};
    std::unique_ptr<service::GatewayClient> service_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fputs(
            "usage: five_match_player PORT CA_FILE PROFILE_ID DEVICE_KEY NAME [INVITE_NAME]\n",
            stderr);
        return 2;
    }
    auto player = std::make_unique<Player>(std::stoi(argv[1]), argv[2],
                                           service::DeviceIdentity{argv[3], argv[4]}, argv[5],
                                           argc > 6 ? argv[6] : "");
    std::string pending;
    while (true) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {player->wakeFd(), POLLIN, 0}};
        poll(fds, 2, -1);
        if ((fds[1].revents & POLLIN) != 0) {
            player->pumpArrived();
        }
        if ((fds[0].revents & (POLLIN | POLLHUP)) == 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            return 0;
        }
        pending.append(buffer, static_cast<std::size_t>(got));
        std::size_t end = 0;
        while ((end = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line == "quit") {
                player.reset();
                std::cout << "bye" << std::endl;
                return 0;
            }
            std::cout << player->run(line) << std::endl;
        }
    }
}
