// Answers of the game-data server of any content through the manager's connectDoorEnd and
// GiftEnd: the first byte picks the way in, the rest is the answer's JSON text (enveloped as
// the server does) or the raw body. The clock moves only to a plausible server time, every
// record value stays within 0 .. 2^31 - 1, and a gift is applied once.
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine2d/platform/HttpClient.h"
#include "engine2d/testing/Driver.h"
#include "gridora/app/app_manager.h"
#include "gridora/server/var_list.h"
#include "gridora/testing/test_world.h"
#include "gridora/util/envelope.h"
#include "gridora/util/json_text.h"
#include "tests/fuzz/run_world.h"

namespace {

// One world with a manager of its own for the whole run, its door on a closed loopback port:
// the claims it sends fail at once.
gridora::testing::TestWorld& world() {
    static gridora::testing::TestWorld* const instance = [] {
        gridora::testing::TestWorld* made = fuzzing::runWorld({.manager = true});
        gridora::AppManager::setDoorServer("127.0.0.1", 1);
        return made;
    }();
    return *instance;
}

bool plausibleClock(int64_t before, int64_t after) {
    return after == before || (after >= 1'000'000'000'000 && after <= 100'000'000'000'000);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    gridora::AppManager& m = *world().manager();
    gridora::VarList& vars = *gridora::VarList::getInstance();
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    engine2d::HttpResponse response;
    response.succeeded = (data[0] & 4) == 0;
    response.responseCode = response.succeeded ? 200 : 500;
    // The text as the opened answer, enveloped as the server does, or as the raw body.
    Json::Value opened;
    response.body = (data[0] & 2) != 0                   ? text
                    : gridora::json::parse(text, opened) ? gridora::makeJsonData(opened)
                                                         : gridora::makeJsonData(Json::Value(text));

    const int64_t clock = m.svrTimeMs;
    if ((data[0] & 1) == 0) {
        m.connectDoorEnd(nullptr, &response);
    } else {
        // A claim of a new gift whose contents are the text, answered with the input.
        static int32_t gift = 0;
        gift = gift == INT32_MAX ? 1 : gift + 1;
        vars.setSVR_Gift_Value(text);
        m.receiveGift(gift);
        response.tag = std::to_string(gift);
        m.GiftEnd(nullptr, &response);
        const std::array<int32_t, 3> once{m.getSaveData().getWin(), m.getSaveData().getDraw(),
                                          m.getSaveData().getLose()};
        m.GiftEnd(nullptr, &response);
        if (once != std::array<int32_t, 3>{m.getSaveData().getWin(), m.getSaveData().getDraw(),
                                           m.getSaveData().getLose()}) {
            std::abort();
        }
    }
    world().driver().frame(0);  // the failed claims come back

    const gridora::SaveData& save = m.getSaveData();
    if (!plausibleClock(clock, m.svrTimeMs) || save.getWin() < 0 || save.getDraw() < 0 ||
        save.getLose() < 0) {
        std::abort();
    }
    return 0;
}
