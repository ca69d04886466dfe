#include "gridora/host/native_entry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "gridora/service/host_answer_queue.h"

namespace gridora::host {
namespace {

class NativeEntryTest : public ::testing::Test {
protected:
    void TearDown() override {
        NativeReceivers& r = nativeReceivers();
        r.setPause.clear();
        r.soundResume.clear();
        r.setSoundMute.clear();
        r.goEnd.clear();
        r.setCloudReset.clear();
        r.getCloudReset.clear();
        r.moreSet.clear();
        r.installPackage.clear();
        service::hostAnswerQueue().clear();
    }
};

TEST_F(NativeEntryTest, WithoutReceiversEntriesDoNothingAndAnswerDefaults) {
    nativeSetPause();
    nativeSetSoundResume();
    nativeSetSoundMuteOn();
    nativeSetSoundMuteOff();
    nativeGoEnd();
    nativeSetCloudReset(1);
    nativeMoreSet({"AOS_PACKAGE", "webp", "", "", ""});
    nativeInstallPackage("com.x");
    EXPECT_FALSE(nativeGetCloudReset());
}

TEST_F(NativeEntryTest, EachEntryReachesItsReceiver) {
    std::vector<std::string> log;
    NativeReceivers& r = nativeReceivers();
    r.setPause.set([&] { log.emplace_back("pause"); });
    r.soundResume.set([&] { log.emplace_back("resume"); });
    r.setSoundMute.set([&](bool mute) { log.emplace_back(mute ? "mute" : "unmute"); });
    r.goEnd.set([&] { log.emplace_back("end"); });
    bool cloudReset = false;
    r.setCloudReset.set([&](bool flag) { cloudReset = flag; });
    r.getCloudReset.set([&] { return cloudReset; });
    r.moreSet.set([&](const MoreSetArgs& a) { log.push_back(a[0] + "/" + a[1] + "/" + a[4]); });
    r.installPackage.set([&](const std::string& p) { log.push_back("installed " + p); });

    nativeSetPause();
    nativeSetSoundResume();
    nativeSetSoundMuteOn();
    nativeSetSoundMuteOff();
    nativeGoEnd();
    nativeMoreSet({"iOS_APPID", "png", "c", "d", "e"});
    nativeInstallPackage("com.y");
    EXPECT_EQ(log, (std::vector<std::string>{"pause", "resume", "mute", "unmute", "end",
                                             "iOS_APPID/png/e", "installed com.y"}));

    nativeSetCloudReset(7);  // any non-zero value means true
    EXPECT_TRUE(nativeGetCloudReset());
    nativeSetCloudReset(0);
    EXPECT_FALSE(nativeGetCloudReset());
}

TEST_F(NativeEntryTest, ClearingAReceiverWaitsForTheCallInProgress) {
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> finished{false};
    nativeReceivers().goEnd.set([&] {
        entered.set_value();
        released.wait();
        finished = true;
    });
    std::thread host([] { nativeGoEnd(); });
    entered.get_future().wait();
    std::thread owner([] { nativeReceivers().goEnd.clear(); });
    release.set_value();
    owner.join();
    EXPECT_TRUE(finished);  // clear() returned only after the receiver had finished
    host.join();
    nativeGoEnd();  // cleared: nothing runs
}

TEST_F(NativeEntryTest, RecordsContinueGameAndCountryCode) {
    nativeContinueGame(5);
    EXPECT_TRUE(hostContinueGame());
    nativeContinueGame(0);
    EXPECT_FALSE(hostContinueGame());
    nativeCountryCode(1);
    EXPECT_TRUE(hostCountryCodeIsOne());
    nativeCountryCode(2);
    EXPECT_FALSE(hostCountryCodeIsOne());
}

TEST_F(NativeEntryTest, GameServiceAnswerWaitsInTheQueue) {
    nativeZtPlayGameMessageEnd(R"({"command":"googlelogin","ret_code":"0"})");
    std::vector<std::string> seen;
    ASSERT_TRUE(
        service::hostAnswerQueue().pumpOne([&](const std::string& t) { seen.push_back(t); }));
    EXPECT_EQ(seen, (std::vector<std::string>{R"({"command":"googlelogin","ret_code":"0"})"}));
}

}  // namespace
}  // namespace gridora::host
