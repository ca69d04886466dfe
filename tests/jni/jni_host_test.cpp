// The library against a real JVM: the Java host of java/ is loaded with libgridora.so, every
// library-to-host call must arrive with its exact class, name, signature and arguments, and
// every native entry point is called from Java.
#include <gtest/gtest.h>
#include <jni.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <string>
#include <thread>
#include <vector>

#include "gridora/host/host_calls.h"
#include "gridora/host/native_entry.h"
#include "gridora/service/host_answer_queue.h"
#include "gridora/util/json_text.h"

// The JVM is not built with the sanitizers: its own allocations kept until exit and its own
// unsynchronised-looking work are not the library's. (The queue itself is raced without a JVM in
// tests/gridora/service.)
// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer runtimes name these hooks
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\n";
}
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libjvm.so\nrace:libjvm.so\n";
}

namespace gridora {
namespace {

namespace m = host::methods;

// One JVM per test process, created on the test's main thread.
class Jvm {
public:
    static Jvm& get() {
        static Jvm jvm;
        return jvm;
    }

    void call(const char* cls, const char* name, const char* signature, ...) {
        jclass clazz = env_->FindClass(cls);
        ASSERT_NE(clazz, nullptr) << cls;
        jmethodID id = env_->GetStaticMethodID(clazz, name, signature);
        ASSERT_NE(id, nullptr) << name;
        va_list args;
        va_start(args, signature);
        env_->CallStaticVoidMethodV(clazz, id, args);
        va_end(args);
        expectNoException();
        env_->DeleteLocalRef(clazz);
    }

    bool callBool(const char* name) {
        jclass clazz = env_->FindClass("com/zentor/test/Driver");
        jmethodID id = env_->GetStaticMethodID(clazz, name, "()Z");
        const bool result = env_->CallStaticBooleanMethod(clazz, id) != JNI_FALSE;
        expectNoException();
        env_->DeleteLocalRef(clazz);
        return result;
    }

    // Calls logged by the Java host since the last take.
    std::vector<std::string> takeLog() {
        jclass clazz = env_->FindClass("com/zentor/test/HostLog");
        jmethodID id = env_->GetStaticMethodID(clazz, "take", "()[Ljava/lang/String;");
        auto array = static_cast<jobjectArray>(env_->CallStaticObjectMethod(clazz, id));
        expectNoException();
        std::vector<std::string> lines;
        for (jsize i = 0; i < env_->GetArrayLength(array); ++i) {
            auto line = static_cast<jstring>(env_->GetObjectArrayElement(array, i));
            const char* chars = env_->GetStringUTFChars(line, nullptr);  // the log is ASCII
            lines.emplace_back(chars);
            env_->ReleaseStringUTFChars(line, chars);
            env_->DeleteLocalRef(line);
        }
        env_->DeleteLocalRef(array);
        env_->DeleteLocalRef(clazz);
        return lines;
    }

    void script(const char* name, const char* answer) {
        jstring jname = env_->NewStringUTF(name);
        jstring janswer = env_->NewStringUTF(answer);
        call("com/zentor/test/HostLog", "script", "(Ljava/lang/String;Ljava/lang/String;)V", jname,
             janswer);
        env_->DeleteLocalRef(jname);
        env_->DeleteLocalRef(janswer);
    }

    // A Java string holding the given UTF-16 units.
    jstring javaString(const std::u16string& units) {
        return env_->NewString(reinterpret_cast<const jchar*>(units.data()),
                               static_cast<jsize>(units.size()));
    }

    void deleteLocal(jobject object) { env_->DeleteLocalRef(object); }

private:
    Jvm() {
        std::string classPath = "-Djava.class.path=" GRIDORA_JNI_CLASSES;
        std::string checks = "-Xcheck:jni";
        std::string signals = "-Xrs";
        std::string noAttach = "-XX:+DisableAttachMechanism";
        std::array options{
            JavaVMOption{classPath.data(), nullptr}, JavaVMOption{checks.data(), nullptr},
            JavaVMOption{signals.data(), nullptr}, JavaVMOption{noAttach.data(), nullptr}};
        JavaVMInitArgs init{};
        init.version = JNI_VERSION_1_8;
        init.nOptions = static_cast<jint>(options.size());
        init.options = options.data();
        init.ignoreUnrecognized = JNI_FALSE;
        void* env = nullptr;
        if (JNI_CreateJavaVM(&vm_, &env, &init) != JNI_OK) {
            std::abort();
        }
        env_ = static_cast<JNIEnv*>(env);
        jstring path = env_->NewStringUTF(GRIDORA_JNI_LIBRARY);
        call("com/zentor/test/Driver", "load", "(Ljava/lang/String;)V", path);
        env_->DeleteLocalRef(path);
    }

    void expectNoException() {
        if (env_->ExceptionCheck() != JNI_FALSE) {
            env_->ExceptionDescribe();
            env_->ExceptionClear();
            ADD_FAILURE() << "Java exception";
        }
    }

    JavaVM* vm_ = nullptr;
    JNIEnv* env_ = nullptr;
};

// "class name signature arg..." as the Java host logs it.
std::string logLine(const host::HostMethod& method, const std::vector<std::string>& args = {}) {
    std::string line = std::string(method.cls) + ' ' + std::string(method.name) + ' ' +
                       std::string(method.signature);
    for (const std::string& arg : args) {
        line += ' ' + arg;
    }
    return line;
}

class JniHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        jvm.takeLog();
        service::hostAnswerQueue().clear();
    }

    Jvm& jvm = Jvm::get();
};

TEST_F(JniHostTest, EveryHostCallArrivesWithItsClassNameSignatureAndArguments) {
    Json::Value command;
    command["command"] = "googlelogin";
    ztPlayGameMessage(command);
    getDeviceCountry();
    getDeviceLanguage();
    showAd(0);
    hideAd();
    showMidAd(0);
    hideMidAd();
    goUpdate(4, "com.zentor.grd_gg");
    goMarketApp(4, "com.zentor.other");
    gomyapp();
    goGoogleZentor();
    goZentorYouTube();
    openUrl("https://example.org/?a=1&b=2");
    goshare();
    toast("Wait for other players.");
    toastLong("\xed\x99\x8d \xf0\x9f\x98\x80");  // Korean and an emoji beyond the BMP
    sendTrackerInfo("TITLE", "MAINMENU", "SELECT", "MAIN_GAME_SINGLE", 1);
    sendTrackerScreenInfo("LOGO");
    checkNet();
    gdpr_getCountry();
    gdpr_openUrl("https://privacy.example/GdprServer/aosdesc.html");
    cross_goMarketApp(4, "com.zentor.promo");
    cross_makeToast("t");
    cross_getCountry();
    cross_getLanguage();
    cross_sendAnalytics("open", "{\"a\":1}");
    cross_setSubscribeTopic("news");
    cross_setUnsubscribeTopic("news");

    const std::vector<std::string> expected{
        logLine(m::kZtPlayGameMessage, {"S:{\\u{a}   \"command\" : \"googlelogin\"\\u{a}}\\u{a}"}),
        logLine(m::kGetCountry),
        logLine(m::kGetLanguage),
        logLine(m::kShowAd, {"I:0"}),
        logLine(m::kHideAd),
        logLine(m::kShowMidAd, {"I:0"}),
        logLine(m::kHideMidAd),
        logLine(m::kGoUpdate, {"I:4", "S:com.zentor.grd_gg"}),
        logLine(m::kGoMarketApp, {"I:4", "S:com.zentor.other"}),
        logLine(m::kGoMarketApp, {"I:4", "S:com.zentor.grd_gg"}),
        logLine(m::kGoGoogleZentor),
        logLine(m::kGoZentorYouTube),
        logLine(m::kOpenUrl, {"S:https://example.org/?a=1&b=2"}),
        logLine(m::kGoShare),
        logLine(m::kMakeToast, {"S:Wait for other players."}),
        logLine(m::kMakeToastLong, {"S:\\u{d64d} \\u{1f600}"}),
        logLine(m::kSendTrackerInfo,
                {"S:TITLE", "S:MAINMENU", "S:SELECT", "S:MAIN_GAME_SINGLE", "J:1"}),
        logLine(m::kSendTrackerScreenInfo, {"S:LOGO"}),
        logLine(m::kCheckNet),
        logLine(m::kGdprGetCountry),
        logLine(m::kGdprOpenUrl, {"S:https://privacy.example/GdprServer/aosdesc.html"}),
        logLine(m::kCrossGoMarketApp, {"I:4", "S:com.zentor.promo"}),
        logLine(m::kCrossMakeToast, {"S:t"}),
        logLine(m::kCrossGetCountry),
        logLine(m::kCrossGetLanguage),
        logLine(m::kCrossSendAnalytics, {"S:open", "S:{\"a\":1}"}),
        logLine(m::kCrossSetSubscribeTopic, {"S:news"}),
        logLine(m::kCrossSetUnsubscribeTopic, {"S:news"}),
    };
    EXPECT_EQ(jvm.takeLog(), expected);
}

TEST_F(JniHostTest, ResultsComeBackFromJava) {
    jvm.script("getCountry", "kr");
    jvm.script("getLanguage", "zh-Hant");
    jvm.script("gdpr_getCountry", "GB");
    jvm.script("cross_getCountry", "jp");
    jvm.script("cross_getLanguage", "ja");
    jvm.script("showMidAd", "12");
    jvm.script("checkNet", "true");
    jvm.script("ztPlayGameMessage", "// host\n{\"ret_code\":\"0\",\"ret_msg\":\"\xed\x99\x8d\"}");
    EXPECT_EQ(getDeviceCountry(), "kr");
    EXPECT_EQ(getDeviceLanguage(), "zh-Hant");
    EXPECT_EQ(gdpr_getCountry(), "GB");
    EXPECT_EQ(cross_getCountry(), "jp");
    EXPECT_EQ(cross_getLanguage(), "ja");
    EXPECT_EQ(showMidAd(0), 12);
    EXPECT_TRUE(checkNet());
    const Json::Value answer = ztPlayGameMessage(Json::Value(Json::objectValue));
    EXPECT_EQ(json::stringMember(answer, "ret_msg"), "\xed\x99\x8d");

    jvm.script("ztPlayGameMessage", "not json");
    EXPECT_EQ(json::stringMember(ztPlayGameMessage(Json::Value()), "ret_code"), "50001");
}

TEST_F(JniHostTest, RemovedOrFailingMethodsAreSkippedSilently) {
    showFullAd();  // this host has no showFullAd
    EXPECT_TRUE(jvm.takeLog().empty());
    const host::HostMethod absentClass{"com/zentor/util/Absent", "hideAd", "()V"};
    const host::HostMethod wrongSignature{host::kJniMethodsClass, "hideAd", "(I)V"};
    EXPECT_FALSE(host::call(absentClass).has_value());
    EXPECT_FALSE(host::call(wrongSignature, std::vector<host::HostArg>{int32_t{1}}).has_value());

    jvm.script("throw:getCountry", "1");
    jvm.script("throw:ztPlayGameMessage", "1");
    jvm.script("getCountry", "kr");
    EXPECT_EQ(getDeviceCountry(), "");
    EXPECT_EQ(json::stringMember(ztPlayGameMessage(Json::Value()), "ret_code"), "50001");

    // Nothing is left pending: the next calls work.
    hideAd();
    jvm.script("getLanguage", "ko");
    EXPECT_EQ(getDeviceLanguage(), "ko");
    EXPECT_EQ(jvm.takeLog().back(), logLine(m::kGetLanguage));
}

TEST_F(JniHostTest, HostCallsWorkFromAThreadTheJvmDoesNotKnow) {
    jvm.script("getLanguage", "ja_JP");
    std::string language;
    std::thread worker([&] {
        language = getDeviceLanguage();
        showAd(0);
    });
    worker.join();
    EXPECT_EQ(language, "ja_JP");
    EXPECT_EQ(jvm.takeLog(),
              (std::vector<std::string>{logLine(m::kGetLanguage), logLine(m::kShowAd, {"I:0"})}));
}

TEST_F(JniHostTest, EveryNativeEntryReachesItsReceiver) {
    EXPECT_FALSE(jvm.callBool("getCloudReset"));  // nothing registered: the default

    std::vector<std::string> seen;
    bool cloudReset = false;
    host::NativeReceivers& r = host::nativeReceivers();
    r.setPause.set([&] { seen.emplace_back("pause"); });
    r.soundResume.set([&] { seen.emplace_back("resume"); });
    r.setSoundMute.set([&](bool mute) { seen.emplace_back(mute ? "mute on" : "mute off"); });
    r.goEnd.set([&] { seen.emplace_back("end"); });
    r.setCloudReset.set([&](bool flag) { cloudReset = flag; });
    r.getCloudReset.set([&] { return cloudReset; });
    r.moreSet.set([&](const host::MoreSetArgs& a) {
        seen.push_back("more " + a[0] + " " + a[1] + " " + a[2] + " " + a[3] + " " + a[4]);
    });
    r.installPackage.set([&](const std::string& p) { seen.push_back("installed " + p); });

    EXPECT_TRUE(jvm.callBool("callEntries"));  // ends with NativeSetCloudReset(1), then the get
    EXPECT_EQ(seen, (std::vector<std::string>{"pause", "resume", "mute on", "mute off", "end",
                                              "more AOS_PACKAGE webp x y \xed\x99\x8d",
                                              "installed com.zentor.other"}));
    EXPECT_TRUE(host::hostContinueGame());
    EXPECT_TRUE(host::hostCountryCodeIsOne());
    jvm.call("com/zentor/test/Driver", "setCloudReset", "(I)V", jint{0});
    EXPECT_FALSE(jvm.callBool("getCloudReset"));

    for (auto* slot : {&r.setPause, &r.soundResume, &r.goEnd}) {
        slot->clear();
    }
    r.setSoundMute.clear();
    r.setCloudReset.clear();
    r.getCloudReset.clear();
    r.moreSet.clear();
    r.installPackage.clear();
}

TEST_F(JniHostTest, AnswersFromManyJavaThreadsAllArriveInPerThreadOrder) {
    constexpr int kThreads = 6;
    constexpr int kPerThread = 3000;
    jvm.call("com/zentor/test/Driver", "sendAnswersAtOnce", "(II)V", jint{kThreads},
             jint{kPerThread});
    std::vector<int> next(kThreads, 0);
    bool ordered = true;
    int count = 0;
    while (service::hostAnswerQueue().pumpOne([&](const std::string& text) {
        const std::size_t colon = text.find(':');
        const int thread = std::stoi(text.substr(0, colon));
        const int index = std::stoi(text.substr(colon + 1));
        ordered = ordered && index == next[thread];
        next[thread] = index + 1;
        ++count;
    })) {
    }
    EXPECT_TRUE(ordered);
    EXPECT_EQ(count, kThreads * kPerThread);
    EXPECT_EQ(next, std::vector<int>(kThreads, kPerThread));
}

TEST_F(JniHostTest, AnswerTextArrivesAsUtf8) {
    // {"ret_msg":"홍😀"} with the emoji as a surrogate pair, as Java holds it.
    jstring answer = jvm.javaString(u"{\"ret_msg\":\"\ud64d\U0001F600\"}");
    jvm.call("com/zentor/test/Driver", "sendAnswer", "(Ljava/lang/String;)V", answer);
    jvm.deleteLocal(answer);
    std::string received;
    ASSERT_TRUE(service::hostAnswerQueue().pumpOne([&](const std::string& t) { received = t; }));
    EXPECT_EQ(received, "{\"ret_msg\":\"\xed\x99\x8d\xf0\x9f\x98\x80\"}");
}

}  // namespace
}  // namespace gridora
