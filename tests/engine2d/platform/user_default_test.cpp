#include "engine2d/platform/UserDefault.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "engine2d/testing/TempFolder.h"

namespace engine2d {
namespace {

using testing::TempFolder;

class UserDefaultTest : public ::testing::Test {
protected:
    std::string path() const { return dir.withSlash() + UserDefault::kFileName; }
    std::unique_ptr<UserDefault> open() const { return std::make_unique<UserDefault>(path()); }

    TempFolder dir;
};

TEST_F(UserDefaultTest, MissingKeysGiveTheDefaultAndSetValuesOutliveTheStore) {
    {
        auto store = open();
        EXPECT_TRUE(store->getBoolForKey("music_on", true));
        EXPECT_EQ(store->getIntegerForKey("plcnt"), 0);
        EXPECT_EQ(store->getIntegerForKey("plcnt", 7), 7);
        EXPECT_FLOAT_EQ(store->getFloatForKey("f", 1.5f), 1.5f);
        EXPECT_EQ(store->getStringForKey("GDPR_COUNTRY"), "");
        EXPECT_FALSE(store->hasKey("plcnt"));

        store->setBoolForKey("music_on", false);
        store->setIntegerForKey("plcnt", -41);
        store->setIntegerForKey("plcnt", 42);
        store->setFloatForKey("f", 0.125f);
        store->setStringForKey("GDPR_COUNTRY", "gb");
    }
    auto store = open();
    EXPECT_FALSE(store->getBoolForKey("music_on", true));
    EXPECT_EQ(store->getIntegerForKey("plcnt"), 42);
    EXPECT_FLOAT_EQ(store->getFloatForKey("f"), 0.125f);
    EXPECT_EQ(store->getStringForKey("GDPR_COUNTRY"), "gb");

    store->deleteValueForKey("plcnt");
    EXPECT_EQ(store->getIntegerForKey("plcnt", 3), 3);
}

TEST_F(UserDefaultTest, KeysAndValuesAreStoredVerbatimWhateverTheyContain) {
    auto store = open();
    const std::string hostile[] = {
        "'); DROP TABLE settings; --",
        "a\"b'c",
        "USERACHIV%d%s%n",
        std::string("nul\0inside", 10),
        "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4",
    };
    for (const std::string& text : hostile) {
        store->setStringForKey(text, text + "!");
    }
    for (const std::string& text : hostile) {
        EXPECT_EQ(store->getStringForKey(text), text + "!");
    }
    EXPECT_FALSE(store->hasKey("nul"));
}

TEST_F(UserDefaultTest, ACorruptFileIsMovedAsideAndAFreshStoreStarts) {
    dir.write(UserDefault::kFileName, std::string(8192, 'x'));
    ::testing::internal::CaptureStderr();
    auto store = open();
    std::string message = ::testing::internal::GetCapturedStderr();

    EXPECT_NE(message.find("moved to"), std::string::npos) << message;
    EXPECT_EQ(store->getIntegerForKey("plcnt", 5), 5);
    store->setIntegerForKey("plcnt", 1);
    EXPECT_EQ(open()->getIntegerForKey("plcnt"), 1);

    int aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        aside += entry.path().filename().string().find(".corrupt-") != std::string::npos;
    }
    EXPECT_EQ(aside, 1);
}

TEST_F(UserDefaultTest, KillNineDuringWritesNeverLosesACommittedValue) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        UserDefault store(path());
        for (int i = 1;; ++i) {
            store.setIntegerForKey("counter", i);
            store.setStringForKey("text", std::to_string(i));
            // Reported only after both setters returned, i.e. after both commits.
            if (::write(pipeFds[1], &i, sizeof i) != sizeof i) {
                ::_exit(1);
            }
        }
    }
    ::close(pipeFds[1]);
    int reported = 0;
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(::read(pipeFds[0], &reported, sizeof reported),
                  static_cast<ssize_t>(sizeof reported));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(pipeFds[0]);

    auto store = open();
    int counter = store->getIntegerForKey("counter");
    EXPECT_GE(counter, reported);
    // The process died between or inside the two commits: text is the counter or one behind.
    int text = std::stoi(store->getStringForKey("text", "0"));
    EXPECT_TRUE(text == counter || text == counter - 1) << counter << " " << text;
}

}  // namespace
}  // namespace engine2d
