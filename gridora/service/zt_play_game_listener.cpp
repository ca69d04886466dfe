/*
 * Turns one JSON answer from the host into calls on the registered listeners. dispatchHostAnswer()
 * reads the command, code and message, then picks the callback by command; login and logout share
 * loginAnswer(), which also updates the caller's loggedIn flag. The other commands ignore the code
 * and leave the flag alone.
 */
#include "gridora/service/zt_play_game_listener.h"

#include "gridora/util/json_text.h"
#include "gridora/util/ztutils.h"

namespace gridora::service {

namespace {

using ztutils::iequals;

bool isFailureCode(std::string_view code) {
    // Codes are compared as text, so only these exact spellings count as failure.
    return code == "1" || code == "50001";
}

// Login or logout answer: success sets loggedIn to success value, a failure code to its
// opposite; any other code changes nothing.
template <class OnSuccess, class OnFailure>
void loginAnswer(std::string_view code, bool loggedInOnSuccess, bool& loggedIn,
                 ZtPlayGameListenerList& listeners, OnSuccess onSuccess, OnFailure onFailure) {
    if (code == "0") {
        // The flag changes before the listeners run, so a callback that reads it sees the new
        // state.
        loggedIn = loggedInOnSuccess;
        listeners.forEach(onSuccess);
    } else if (isFailureCode(code)) {
        // A failed logout means the player is still logged in: code "1" with loggedInOnSuccess
        // false sets loggedIn to true.
        loggedIn = !loggedInOnSuccess;
        listeners.forEach(onFailure);
    }
}

}  // namespace

void dispatchHostAnswer(std::string_view text, ZtPlayGameListenerList& listeners, bool& loggedIn) {
    Json::Value answer;
    if (!json::parse(text, answer)) {
        return;
    }
    const std::string command = json::stringMember(answer, "command");
    const std::string code = json::stringMember(answer, "ret_code");
    const std::string message = json::stringMember(answer, "ret_msg");

    // Commands match in any case of letters; an unknown or empty one falls through the whole chain
    // without effect.
    if (iequals(command, "googlelogin")) {
        loginAnswer(
            code, true, loggedIn, listeners, [](ZtPlayGameListener& l) { l.onLoginSuccess(); },
            [](ZtPlayGameListener& l) { l.onLoginFail(); });
    } else if (iequals(command, "googlelogout")) {
        loginAnswer(
            code, false, loggedIn, listeners, [](ZtPlayGameListener& l) { l.onLogoutSuccess(); },
            [](ZtPlayGameListener& l) { l.onLogoutFail(); });
    } else if (iequals(command, "onerror")) {
        listeners.forEach([&](ZtPlayGameListener& l) { l.onError(message); });
    } else if (iequals(command, "gcminviteed")) {
        listeners.forEach([](ZtPlayGameListener& l) { l.onLoginInvited(); });
    } else if (iequals(command, "googleinviteed")) {
        listeners.forEach([](ZtPlayGameListener& l) { l.onInvited(); });
    } else if (iequals(command, "onmessage")) {
        listeners.forEach([&](ZtPlayGameListener& l) { l.onMessage(message); });
    } else if (iequals(command, "onsetdata")) {
        listeners.forEach([&](ZtPlayGameListener& l) { l.onSetData(message); });
    }
}

}  // namespace gridora::service
