#include "gridora/service/zt_play_game_listener.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace gridora::service {
namespace {

class Recorder : public ZtPlayGameListener {
public:
    explicit Recorder(std::vector<std::string>& log, std::string name = "")
        : log_(log), name_(std::move(name)) {}

    void onLoginSuccess() override { note("loginSuccess"); }
    void onLoginFail() override { note("loginFail"); }
    void onLogoutSuccess() override { note("logoutSuccess"); }
    void onLogoutFail() override { note("logoutFail"); }
    void onLoginInvited() override { note("loginInvited"); }
    void onInvited() override { note("invited"); }
    void onError(std::string text) override { note("error " + text); }
    void onMessage(std::string text) override {
        note("message " + text);
        if (onMessageHook) {
            onMessageHook();
        }
    }
    void onSetData(std::string text) override { note("setData " + text); }

    std::function<void()> onMessageHook;

private:
    void note(const std::string& event) { log_.push_back(name_ + event); }

    std::vector<std::string>& log_;
    std::string name_;
};

TEST(HostAnswerDispatchTest, AnswerTable) {
    const struct {
        std::string answer;
        bool loggedInBefore;
        bool loggedInAfter;
        std::vector<std::string> events;
    } cases[] = {
        {R"({"command":"googlelogin","ret_code":"0"})", false, true, {"loginSuccess"}},
        {R"({"command":"GoogleLogin","ret_code":"1"})", true, false, {"loginFail"}},
        {R"({"command":"googlelogin","ret_code":"50001"})", true, false, {"loginFail"}},
        {R"({"command":"googlelogin","ret_code":"7"})", true, true, {}},
        {R"({"command":"googlelogin"})", false, false, {}},
        {R"({"command":"googlelogout","ret_code":"0"})", true, false, {"logoutSuccess"}},
        {R"({"command":"googlelogout","ret_code":"50001"})", false, true, {"logoutFail"}},
        {R"({"command":"onerror","ret_code":"9","ret_msg":"room lost"})",
         true,
         true,
         {"error room lost"}},
        {R"({"command":"gcminviteed"})", false, false, {"loginInvited"}},
        {R"({"command":"googleinviteed"})", false, false, {"invited"}},
        {R"({"command":"ONMESSAGE","ret_msg":"{\"command\":\"sendmydata\"}"})",
         false,
         false,
         {"message {\"command\":\"sendmydata\"}"}},
        {R"({"command":"onsetdata","ret_msg":"{\"setdatacom\":\"setopp\"}"})",
         false,
         false,
         {"setData {\"setdatacom\":\"setopp\"}"}},
        {R"({"command":"onmessage"})", false, false, {"message "}},  // missing ret_msg: empty
        {R"({"command":"somethingelse","ret_code":"0"})", false, false, {}},
        {R"({"command":{"nested":1},"ret_code":"0"})", false, false, {}},
        {"not json", true, true, {}},
        {"[1,2]", true, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        std::vector<std::string> log;
        Recorder listener(log);
        ZtPlayGameListenerList listeners;
        listeners.add(&listener);
        bool loggedIn = c.loggedInBefore;
        dispatchHostAnswer(c.answer, listeners, loggedIn);
        EXPECT_EQ(loggedIn, c.loggedInAfter);
        EXPECT_EQ(log, c.events);
    }
}

TEST(HostAnswerDispatchTest, ListenersInOrderAndRemovalOfEveryEntry) {
    std::vector<std::string> log;
    Recorder a(log, "a:");
    Recorder b(log, "b:");
    ZtPlayGameListenerList listeners;
    listeners.add(&a);
    listeners.add(&b);
    listeners.add(&a);
    bool loggedIn = false;
    dispatchHostAnswer(R"({"command":"googleinviteed"})", listeners, loggedIn);
    EXPECT_EQ(log, (std::vector<std::string>{"a:invited", "b:invited", "a:invited"}));
    listeners.remove(&a);
    EXPECT_EQ(listeners.listeners(), std::vector<ZtPlayGameListener*>{&b});
}

TEST(HostAnswerDispatchTest, ListenersMayChangeTheListDuringADispatch) {
    std::vector<std::string> log;
    Recorder first(log, "1:");
    Recorder second(log, "2:");
    Recorder late(log, "late:");
    ZtPlayGameListenerList listeners;
    listeners.add(&first);
    listeners.add(&second);
    first.onMessageHook = [&] {
        listeners.remove(&first);   // itself
        listeners.remove(&second);  // one whose turn has not come: not called
        listeners.add(&late);       // hears from the next answer on
    };
    bool loggedIn = false;
    dispatchHostAnswer(R"({"command":"onmessage","ret_msg":"x"})", listeners, loggedIn);
    EXPECT_EQ(log, (std::vector<std::string>{"1:message x"}));
    dispatchHostAnswer(R"({"command":"onmessage","ret_msg":"y"})", listeners, loggedIn);
    EXPECT_EQ(log, (std::vector<std::string>{"1:message x", "late:message y"}));
}

}  // namespace
}  // namespace gridora::service
