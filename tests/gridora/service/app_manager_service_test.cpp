// The application manager's side of the game service: the pump on the engine's scheduler, the
// listeners, its own handling of answers, and the native entry points it receives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine2d/scene/Director.h"
#include "engine2d/time/Scheduler.h"
#include "gridora/app/app_manager.h"
#include "gridora/host/native_entry.h"
#include "gridora/service/host_answer_queue.h"
#include "tests/gridora/app/app_world.h"

namespace gridora {
namespace {

// Records what each callback received, in order, as "name:text".
class RecordingListener : public ZtPlayGameListener {
public:
    void onLoginSuccess() override { heard.emplace_back("loginSuccess"); }
    void onLoginFail() override { heard.emplace_back("loginFail"); }
    void onInvited() override { heard.emplace_back("invited"); }
    // NOLINTBEGIN(performance-unnecessary-value-param)
    void onError(std::string text) override { heard.push_back("error:" + text); }
    void onMessage(std::string text) override {
        heard.push_back("message:" + text);
        if (onEachMessage) {
            onEachMessage();
        }
    }
    void onSetData(std::string text) override { heard.push_back("setdata:" + text); }
    // NOLINTEND(performance-unnecessary-value-param)

    std::vector<std::string> heard;
    std::function<void()> onEachMessage;
};

std::string answer(const std::string& command, const std::string& code, const std::string& msg) {
    Json::Value value;
    value["command"] = command;
    value["ret_code"] = code;
    value["ret_msg"] = msg;
    return json::styled(value);
}

std::string message(const std::string& text) {
    return answer("onmessage", "0", text);
}

class GameServicePumpTest : public testing::AppWorld {
protected:
    AppManager& startListening() {
        AppManager& m = start();
        m.addZtPlayGameListener(&listener);
        return m;
    }
    // One run of the pump: a frame of exactly its interval.
    void pumpOnce() { driver.frame(AppManager::kPumpInterval); }

    RecordingListener listener;
};

TEST_F(GameServicePumpTest, IdenticalWaitingAnswersGoOutOnceDifferentOnesOnePerRun) {
    startListening();
    for (int i = 0; i < 3; ++i) {
        host::nativeZtPlayGameMessageEnd(message("same"));
    }
    driver.advance(0.2F);
    EXPECT_EQ(listener.heard, std::vector<std::string>{"message:same"});

    listener.heard.clear();
    for (const char* text : {"a", "b", "c"}) {
        host::nativeZtPlayGameMessageEnd(message(text));
    }
    pumpOnce();
    EXPECT_EQ(listener.heard, std::vector<std::string>{"message:a"});
    pumpOnce();
    pumpOnce();
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"message:a", "message:b", "message:c"}));
}

TEST_F(GameServicePumpTest, HeldAnswersWaitAndThenArriveInOrder) {
    AppManager& m = startListening();
    m.holdHostAnswers = true;
    for (const char* text : {"1", "2", "3"}) {
        host::nativeZtPlayGameMessageEnd(message(text));
    }
    driver.advance(1.0F);
    EXPECT_TRUE(listener.heard.empty());
    EXPECT_EQ(service::hostAnswerQueue().size(), 3U);

    m.holdHostAnswers = false;
    driver.advance(0.1F);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"message:1", "message:2", "message:3"}));
}

TEST_F(GameServicePumpTest, AnswersFromBeforeTheManagerWaitForIt) {
    host::nativeZtPlayGameMessageEnd(answer("gcminviteed", "0", ""));
    host::nativeZtPlayGameMessageEnd(answer("googlelogin", "0", ""));
    AppManager& m = start();
    EXPECT_FALSE(m.invitedAtLogin);
    driver.advance(0.1F);
    EXPECT_TRUE(m.invitedAtLogin);
    EXPECT_TRUE(m.loggedIn);
}

TEST_F(GameServicePumpTest, LoginAnswersSetTheFlagAndReachEveryListener) {
    AppManager& m = startListening();
    const struct {
        const char* code;
        bool loggedIn;
        std::vector<std::string> heard;
    } cases[] = {
        {"0", true, {"loginSuccess"}},
        {"7", true, {}},  // an unknown code changes nothing
        {"50001", false, {"loginFail"}},
        {"1", false, {"loginFail"}},
    };
    for (const auto& c : cases) {
        listener.heard.clear();
        m.ZtPlayGameMessageEnd(answer("GoogleLogin", c.code, ""));
        EXPECT_EQ(m.loggedIn, c.loggedIn) << c.code;
        EXPECT_EQ(listener.heard, c.heard) << c.code;
    }
}

TEST_F(GameServicePumpTest, ListenersMayChangeTheListAndReleaseTheManagerInACallback) {
    AppManager& m = startListening();
    RecordingListener late;
    listener.onEachMessage = [&] {
        m.removeZtPlayGameListener(&listener);
        m.addZtPlayGameListener(&late);
    };
    m.ZtPlayGameMessageEnd(message("first"));
    m.ZtPlayGameMessageEnd(message("second"));
    EXPECT_EQ(listener.heard, std::vector<std::string>{"message:first"});
    EXPECT_EQ(late.heard, std::vector<std::string>{"message:second"});

    // The last reference goes while the pump dispatches: the answer still reaches the rest.
    RecordingListener tail;
    m.addZtPlayGameListener(&tail);
    late.onEachMessage = [&] { manager.reset(); };
    host::nativeZtPlayGameMessageEnd(message("last"));
    host::nativeZtPlayGameMessageEnd(message("after"));
    driver.advance(0.1F);
    EXPECT_EQ(manager, nullptr);
    EXPECT_EQ(late.heard.back(), "message:last");
    EXPECT_EQ(tail.heard, std::vector<std::string>{"message:last"});
    EXPECT_TRUE(service::hostAnswerQueue().empty());  // went with the manager
}

TEST_F(GameServicePumpTest, InvitationsOnlySetTheirFlags) {
    AppManager& m = startListening();
    m.ZtPlayGameMessageEnd(answer("googleinviteed", "0", ""));
    EXPECT_TRUE(m.invitationPending);
    EXPECT_FALSE(m.invitedAtLogin);
    EXPECT_EQ(listener.heard, std::vector<std::string>{"invited"});
    m.ZtPlayGameMessageEnd(answer("gcminviteed", "0", ""));
    EXPECT_TRUE(m.invitedAtLogin);
    EXPECT_EQ(engine2d::Director::getInstance()->getRunningScene(), nullptr);
}

TEST_F(GameServicePumpTest, OpponentAndOwnRecordsFromRoomEventsAndPeerMessages) {
    recorder->script(host::methods::kGetCountry, std::string("kr"));
    AppManager& m = start();
    m.myInfo.win = 6;
    m.myInfo.lose = 2;

    m.ZtPlayGameMessageEnd(answer("onsetdata", "0", R"({"setdatacom":"setopp","name":"Opp"})"));
    EXPECT_EQ(m.oppInfo.name, "Opp");
    const std::vector<Json::Value> sent = commands();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(json::stringMember(sent[0], "command"), "sendmessage");
    Json::Value peer;
    ASSERT_TRUE(json::parse(json::stringMember(sent[0], "ret_msg"), peer));
    EXPECT_EQ(json::stringMember(peer, "command"), "sendsavedata");
    EXPECT_EQ(json::intMember(peer, "win"), 6);
    EXPECT_EQ(json::intMember(peer, "lose"), 2);
    EXPECT_EQ(json::intMember(peer, "ver"), 2);
    EXPECT_EQ(json::stringMember(peer, "country"), "kr");

    m.ZtPlayGameMessageEnd(
        answer("onsetdata", "0",
               R"({"setdatacom":"setmy","name":"Me","realname":"Real","id":"i1","parid":"p1"})"));
    EXPECT_EQ(m.myInfo.name, "Me");
    EXPECT_EQ(m.myInfo.parid, "p1");
    EXPECT_EQ(m.myInfo.country, "kr");

    m.ZtPlayGameMessageEnd(message(R"({"command":"SendSaveData","win":9,"ver":2})"));
    EXPECT_EQ(m.oppInfo.win, 9);
    EXPECT_EQ(m.oppInfo.lose, 0);
}

TEST_F(GameServicePumpTest, CloudRecordRaisesAndSavesUnlessTheCloudWasReset) {
    const std::string cloud =
        R"({"m_win":5,"m_draw":0,"m_lose":0,"s_score":0,"s_3score":0,"s_wincnt":0,"s_clrlv":-1})";
    Json::Value event;
    event["setdatacom"] = "checksavedata";
    event["value"] = cloud;
    const std::string check = answer("onsetdata", "0", json::styled(event));

    AppManager& m = start();
    m.getSaveData().setWin(3);
    m.ZtPlayGameMessageEnd(check);
    EXPECT_EQ(m.myInfo.win, 5);
    ASSERT_EQ(commandNames(), std::vector<std::string>{"changejavadata"});
    EXPECT_EQ(restart().getSaveData().getWin(), 5);  // saved

    AppManager& reset = restart();
    reset.getSaveData().setWin(3);
    reset.setCloudRest(true);
    recorder->clearCalls();
    reset.ZtPlayGameMessageEnd(check);
    EXPECT_EQ(reset.getSaveData().getWin(), 3);
    EXPECT_EQ(commandNames(), std::vector<std::string>{"changejavadata"});
}

// The host resets the cloud copy and then hands over the cloud record; the frame's hand-over
// of host work may already have run when the pump reaches the record.
TEST_F(GameServicePumpTest, CloudRecordAfterTheHostsResetIsNotMergedInTheSameFrame) {
    AppManager& m = start();
    m.getSaveData().setWin(3);
    Json::Value event;
    event["setdatacom"] = "checksavedata";
    event["value"] = R"({"m_win":5})";
    std::thread([&] {
        host::nativeSetCloudReset(1);
        host::nativeZtPlayGameMessageEnd(answer("onsetdata", "0", json::styled(event)));
    }).join();
    engine2d::Director::getInstance()->getScheduler()->update(AppManager::kPumpInterval);

    EXPECT_EQ(m.getSaveData().getWin(), 3);
    EXPECT_EQ(m.myInfo.win, 0);
    EXPECT_EQ(commandNames(), std::vector<std::string>{"changejavadata"});
    driver.frame();
    EXPECT_TRUE(m.getCloudRest());
}

TEST_F(GameServicePumpTest, HostThreadsSetSoundAndCloudResetOnTheEnginesThread) {
    AppManager& m = start();
    EXPECT_FALSE(host::nativeGetCloudReset());

    std::thread([] {
        host::nativeSetSoundMuteOn();
        host::nativeSetCloudReset(7);
    }).join();
    EXPECT_TRUE(host::nativeGetCloudReset());  // answered at once
    driver.frame();
    EXPECT_FALSE(m.getMusicOn());
    EXPECT_FALSE(m.getSoundOn());
    EXPECT_TRUE(m.getCloudRest());

    std::thread([] {
        host::nativeSetSoundMuteOff();
        host::nativeSetCloudReset(0);
    }).join();
    driver.frame();
    EXPECT_TRUE(m.getMusicOn());
    EXPECT_TRUE(m.getSoundOn());
    EXPECT_FALSE(m.getCloudRest());
    EXPECT_FALSE(host::nativeGetCloudReset());

    m.setCloudRest(true);
    EXPECT_TRUE(host::nativeGetCloudReset());
    EXPECT_TRUE(restart().getCloudRest());
    EXPECT_TRUE(host::nativeGetCloudReset());  // a new launch answers from the store
}

TEST_F(GameServicePumpTest, HostCallsAfterTheManagerHasGoneReachNothing) {
    start();
    host::nativeSetSoundMuteOn();  // handed over, not yet run
    stop();
    EXPECT_FALSE(host::nativeGetCloudReset());
    host::nativeSetCloudReset(1);  // no receiver

    AppManager& m = start();
    driver.frame();
    EXPECT_TRUE(m.getMusicOn());
    EXPECT_TRUE(m.getSoundOn());
    EXPECT_FALSE(m.getCloudRest());
}

TEST_F(GameServicePumpTest, DestructionLeavesNoTimersListenersOrAnswers) {
    engine2d::Scheduler* scheduler = engine2d::Director::getInstance()->getScheduler();
    const std::size_t timersBefore = scheduler->timerCount();
    start();
    EXPECT_EQ(scheduler->timerCount(), timersBefore + 2);
    host::nativeZtPlayGameMessageEnd(message("never"));
    stop();
    EXPECT_EQ(scheduler->timerCount(), timersBefore);
    EXPECT_TRUE(service::hostAnswerQueue().empty());
    driver.advance(0.1F);
}

// Host threads append while the engine's thread pumps: every distinct answer arrives once and
// in each thread's order.
TEST_F(GameServicePumpTest, AnswersFromSeveralHostThreadsArriveOnceInTheirOrder) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    AppManager& m = start();
    std::vector<int> next(kThreads, 0);
    int received = 0;
    struct Counter : ZtPlayGameListener {
        std::vector<int>* next = nullptr;
        int* received = nullptr;
        bool inOrder = true;
        // NOLINTNEXTLINE(performance-unnecessary-value-param)
        void onMessage(std::string text) override {
            Json::Value v;
            ASSERT_TRUE(json::parse(text, v));
            int& expected = (*next)[json::intMember(v, "t")];
            inOrder = inOrder && json::intMember(v, "i") == expected;
            ++expected;
            ++*received;
        }
    } counter;
    counter.next = &next;
    counter.received = &received;
    m.addZtPlayGameListener(&counter);

    std::vector<std::thread> hosts;
    hosts.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        hosts.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i) {
                host::nativeZtPlayGameMessageEnd(
                    message(R"({"t":)" + std::to_string(t) + R"(,"i":)" + std::to_string(i) + "}"));
            }
        });
    }
    constexpr int kTotal = kThreads * kPerThread;
    const auto pumpUntilAllArrived = [&] {
        for (int run = 0; run < kTotal && received < kTotal; ++run) {
            pumpOnce();
        }
    };
    pumpUntilAllArrived();  // while the hosts still append
    for (std::thread& h : hosts) {
        h.join();
    }
    // Everything is queued now and each run dispatches one answer, so this many runs are enough
    // however slowly the hosts were scheduled.
    pumpUntilAllArrived();
    EXPECT_TRUE(counter.inOrder);
    EXPECT_EQ(received, kTotal);
    EXPECT_EQ(next, std::vector<int>(kThreads, kPerThread));
}

}  // namespace
}  // namespace gridora
