// One host answer of any bytes through the dispatch: at most one callback per listener, and the
// login flag moves only on a login or logout answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "gridora/service/zt_play_game_listener.h"
#include "gridora/util/json_text.h"
#include "gridora/util/ztutils.h"

namespace {

class Counter : public gridora::ZtPlayGameListener {
public:
    void onLoginSuccess() override { ++calls; }
    void onLoginFail() override { ++calls; }
    void onLogoutSuccess() override { ++calls; }
    void onLogoutFail() override { ++calls; }
    void onLoginInvited() override { ++calls; }
    void onInvited() override { ++calls; }
    void onError(std::string /*text*/) override { ++calls; }
    void onMessage(std::string /*text*/) override { ++calls; }
    void onSetData(std::string /*text*/) override { ++calls; }

    int calls = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Counter a;
    Counter b;
    gridora::service::ZtPlayGameListenerList listeners;
    listeners.add(&a);
    listeners.add(&b);
    bool loggedIn = size % 2 == 0;
    const bool before = loggedIn;
    gridora::service::dispatchHostAnswer(text, listeners, loggedIn);

    Json::Value answer;
    const bool isLogin =
        gridora::json::parse(text, answer) &&
        (gridora::ztutils::iequals(gridora::json::stringMember(answer, "command"), "googlelogin") ||
         gridora::ztutils::iequals(gridora::json::stringMember(answer, "command"), "googlelogout"));
    if (a.calls > 1 || a.calls != b.calls || (loggedIn != before && !isLogin)) {
        std::abort();
    }
    return 0;
}
