// Host answers of any bytes through the whole application manager: its pump and dispatch, and
// its own handling of peer messages and room events (player records, cloud merges into the save
// file). A merge never lowers a saved value, and the login flag moves only on a login or
// logout answer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine2d/testing/Driver.h"
#include "gridora/app/app_manager.h"
#include "gridora/service/host_answer_queue.h"
#include "gridora/testing/test_world.h"
#include "gridora/util/json_text.h"
#include "gridora/util/ztutils.h"
#include "tests/fuzz/run_world.h"

namespace {

std::array<int32_t, 7> valuesOf(const gridora::SaveData& d) {
    return {d.getWin(),
            d.getDraw(),
            d.getLose(),
            d.getSingleWinPoint(),
            d.getSingle33WinPoint(),
            d.getSingleWinCnt(),
            d.getSingleClearLv()};
}

bool isLoginAnswer(std::string_view text) {
    Json::Value answer;
    if (!gridora::json::parse(text, answer)) {
        return false;
    }
    const std::string command = gridora::json::stringMember(answer, "command");
    return gridora::ztutils::iequals(command, "googlelogin") ||
           gridora::ztutils::iequals(command, "googlelogout");
}

// One world with a manager of its own for the whole run.
gridora::testing::TestWorld& world() {
    static gridora::testing::TestWorld* const instance = fuzzing::runWorld({.manager = true});
    return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    gridora::AppManager& m = *world().manager();
    world().host().clearCalls();  // the run is long: keep only this input's calls
    // Each settings write is a durable commit: change the setting on a few inputs only.
    const bool cloudReset = (data[0] & 0xF0) == 0xF0;
    if (m.getCloudRest() != cloudReset) {
        m.setCloudRest(cloudReset);
    }
    const auto before = valuesOf(m.getSaveData());
    const bool loggedIn = m.loggedIn;

    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    // The low bits pick the way in: an answer queued twice and pumped, an answer dispatched, or
    // the text handed straight to the manager as a peer message or a room event.
    switch (data[0] & 3) {
        case 0:
            gridora::service::hostAnswerQueue().push(text);
            gridora::service::hostAnswerQueue().push(text);
            world().driver().frame(gridora::AppManager::kPumpInterval);
            break;
        case 1:
            m.ZtPlayGameMessageEnd(text);
            break;
        case 2:
            m.onMessage(text);
            break;
        default:
            m.onSetData(text);
            break;
    }

    const auto after = valuesOf(m.getSaveData());
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (after[i] < before[i] || (m.getCloudRest() && after[i] != before[i])) {
            std::abort();
        }
    }
    if (m.loggedIn != loggedIn && ((data[0] & 3) > 1 || !isLoginAnswer(text))) {
        std::abort();
    }
    if (!gridora::service::hostAnswerQueue().empty()) {
        std::abort();  // the copy waiting behind the pumped answer went with it
    }
    return 0;
}
