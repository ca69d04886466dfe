// Bytes as the other device of an online match: each line one peer message, room event, game
// service error or stretch of time, through the five-in-a-row scene in mode 2. Whatever comes,
// the board holds only stone codes, no more stones than the scene counted placing, and the game
// is in one of its states.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine2d/scene/Director.h"
#include "engine2d/scene/Scene.h"
#include "engine2d/testing/Driver.h"
#include "gridora/app/app_manager.h"
#include "gridora/engines/omok_board.h"
#include "gridora/play/game_data.h"
#include "gridora/play/play_scene.h"
#include "gridora/testing/test_world.h"
#include "tests/fuzz/run_world.h"

namespace {

gridora::testing::TestWorld& world() {
    static gridora::testing::TestWorld* const instance = fuzzing::runWorld({});
    return *instance;
}

gridora::PlayScene* newMatch(bool firstMove, int32_t doubleThree) {
    gridora::AppManager& app = *gridora::AppManager::sharedAppManager();
    app.playSettings.firstMove = firstMove;
    gridora::PlayScene::m_gamemode = 2;
    gridora::PlayScene::m_game33Mode = doubleThree;
    engine2d::testing::Driver& driver = world().driver();
    engine2d::Scene* scene = gridora::PlayScene::scene();
    auto* match = dynamic_cast<gridora::PlayScene*>(app.getMainLayer());
    driver.show(scene);
    driver.frame();
    return match;
}

bool isState(int32_t state) {
    switch (state) {
        case 0:
        case 2:
        case 3:
        case 4:
        case 6:
        case 7:
        case 11:
        case 13:
        case 15:
            return true;
        default:
            return false;
    }
}

void check(const gridora::PlayScene& match) {
    int stones = 0;
    for (int row = 0; row < 15; ++row) {
        for (int column = 0; column < 15; ++column) {
            const int code = gridora::O_get_point(row, column);
            if (code < 0 || code > 2) {
                std::abort();
            }
            stones += code != 0 ? 1 : 0;
        }
    }
    const gridora::GameData& game = *match.getGameData();
    // A stopped game clears the board and keeps its count.
    if (stones > game.moveCount || game.moveCount > 225 || !isState(game.state)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    world().host().clearCalls();
    gridora::PlayScene* match = newMatch((data[0] & 1) != 0, (data[0] & 2) != 0 ? 1 : 0);
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    std::size_t start = 0;
    while (start <= input.size()) {
        const std::size_t end = std::min(input.find('\n', start), input.size());
        const std::string_view line = input.substr(start, end - start);
        start = end + 1;
        if (line.empty()) {
            continue;
        }
        const std::string rest(line.substr(1));
        switch (line[0]) {
            case 's':
                match->onSetData(rest);
                break;
            case 'e':
                match->onError(rest);
                break;
            case 't':
                // Up to 12.8 s of frames: the start effect, clocks, pings, closing.
                world().driver().advance(static_cast<float>(rest.size() % 128) / 10.0F);
                break;
            default:
                match->onMessage(std::string(line));
                break;
        }
        check(*match);
    }
    return 0;
}
