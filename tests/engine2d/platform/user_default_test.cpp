#include "engine2d/platform/UserDefault.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine2d/testing/TempFolder.h"
#include "tests/engine2d/platform/storage_faults.h"

namespace engine2d {
namespace {

using testing::FullDiskLayer;
using testing::OtherConnection;
using testing::SandboxDisk;
using testing::TempFolder;

// The files of the folder whose names mark a store moved aside.
int movedAside(const std::filesystem::path& folder) {
    int aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        aside += entry.path().filename().string().find(".corrupt-") != std::string::npos;
    }
    return aside;
}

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

// A file found damaged while the store is open is moved aside as well, and what the store
// held goes into the fresh file with the change that found the damage.
TEST_F(UserDefaultTest, DamageFoundByAWriteMovesTheFileAsideAndKeepsTheValues) {
    auto store = open();
    store->setIntegerForKey("plcnt", 7);
    store->setStringForKey("GDPR_COUNTRY", "gb");
    store->flush();
    // Garbage over the file, an empty log and a log index that no longer matches it, so the
    // next write reads the garbage.
    const std::string name = UserDefault::kFileName;
    dir.write(name, std::string(8192, 'x'));
    dir.write(name + "-wal", "");
    dir.write(name + "-shm", std::string(32768, '\0'));

    ::testing::internal::CaptureStderr();
    store->setBoolForKey("agree", true);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("damaged"), std::string::npos) << said;
    EXPECT_EQ(movedAside(dir.path()), 1);

    store = open();
    EXPECT_EQ(store->getIntegerForKey("plcnt"), 7);
    EXPECT_EQ(store->getStringForKey("GDPR_COUNTRY"), "gb");
    EXPECT_TRUE(store->getBoolForKey("agree"));
}

int linesOf(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// A healthy file that cannot be used for a while (locked, full disk, read-only folder) is
// neither moved aside nor emptied: the store says once what is wrong, serves what it has read
// and what is set meanwhile from memory, and writes the changes once the file takes them.
struct Trouble {
    const char* name;
    bool atOpen;             // the trouble starts before the store opens, else while it is open
    const char* cause;       // what the message names
    bool readableMeanwhile;  // the values already in the file are served during the trouble
};

void PrintTo(const Trouble& trouble, std::ostream* out) {
    *out << trouble.name << (trouble.atOpen ? " at open" : " while open");
}

class UserDefaultTroubleTest : public ::testing::TestWithParam<Trouble> {
protected:
    UserDefaultTroubleTest() : disk(dir.path() / "disk") {}

    std::string path() const { return disk.withSlash() + UserDefault::kFileName; }
    std::unique_ptr<UserDefault> open() const {
        return std::make_unique<UserDefault>(path(), std::chrono::milliseconds(0));
    }

    // Starts the trouble; false with the reason when this machine cannot make it.
    bool start(const std::string& trouble, std::string& cannot) {
        if (trouble == "writer lock" || trouble == "exclusive lock") {
            other.emplace(path(), trouble == "writer lock" ? OtherConnection::Lock::Writer
                                                           : OtherConnection::Lock::Exclusive);
            cannot = "no lock";
            return other->holds();
        }
        if (trouble == "full disk layer") {
            layer.setFailing(true);
            return true;
        }
        if (trouble == "full tmpfs") {
            cannot = "mounting a small tmpfs needs root";
            return disk.canFill() && disk.fill();
        }
        cannot = "a folder is read-only to root only on a read-only mount, which needs root";
        return disk.canMakeReadOnly() && disk.setReadOnly(true);
    }
    void end(const std::string& trouble) {
        other.reset();
        layer.setFailing(false);
        if (trouble == "full tmpfs") {
            disk.free();
        }
        if (trouble == "read-only folder") {
            disk.setReadOnly(false);
        }
    }

    TempFolder dir;
    SandboxDisk disk;
    FullDiskLayer layer;
    std::optional<OtherConnection> other;
};

TEST_P(UserDefaultTroubleTest, TheFileAndEveryValueSurviveAndChangesLandAfterwards) {
    const Trouble& trouble = GetParam();
    {
        auto seed = open();
        seed->setBoolForKey("agree", true);
        seed->setIntegerForKey("plcnt", 7);
        seed->setStringForKey("GDPR_COUNTRY", "gb");
        seed->setBoolForKey("USERACHIV3", true);
    }
    std::unique_ptr<UserDefault> store;
    std::string cannot;
    ::testing::internal::CaptureStderr();
    if (!trouble.atOpen) {
        store = open();
    }
    if (!start(trouble.name, cannot)) {
        ::testing::internal::GetCapturedStderr();
        GTEST_SKIP() << cannot;
    }
    if (trouble.atOpen) {
        store = open();
    }
    store->setIntegerForKey("plcnt", 8);
    store->setBoolForKey("snd_on", false);
    store->deleteValueForKey("USERACHIV3");
    const std::string said = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(linesOf(said), 1) << said;
    EXPECT_NE(said.find(trouble.cause), std::string::npos) << said;
    for (const char* wrong : {"unusable", "damaged", "moved"}) {
        EXPECT_EQ(said.find(wrong), std::string::npos) << said;
    }
    EXPECT_EQ(store->getIntegerForKey("plcnt"), 8);
    EXPECT_FALSE(store->getBoolForKey("snd_on", true));
    EXPECT_FALSE(store->hasKey("USERACHIV3"));
    if (trouble.readableMeanwhile) {
        EXPECT_TRUE(store->getBoolForKey("agree"));
        EXPECT_EQ(store->getStringForKey("GDPR_COUNTRY"), "gb");
    }
    EXPECT_TRUE(std::filesystem::exists(path()));
    EXPECT_EQ(movedAside(disk.folder()), 0);

    end(trouble.name);
    ::testing::internal::CaptureStderr();
    store->setIntegerForKey("after", 1);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("written again"), std::string::npos);
    EXPECT_TRUE(store->getBoolForKey("agree"));
    EXPECT_EQ(store->getStringForKey("GDPR_COUNTRY"), "gb");

    store = open();
    EXPECT_TRUE(store->getBoolForKey("agree"));
    EXPECT_EQ(store->getStringForKey("GDPR_COUNTRY"), "gb");
    EXPECT_EQ(store->getIntegerForKey("plcnt"), 8);
    EXPECT_FALSE(store->getBoolForKey("snd_on", true));
    EXPECT_FALSE(store->hasKey("USERACHIV3"));
    EXPECT_EQ(store->getIntegerForKey("after"), 1);
    EXPECT_EQ(movedAside(disk.folder()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Troubles, UserDefaultTroubleTest,
    ::testing::Values(Trouble{"exclusive lock", true, "locked by another program", false},
                      Trouble{"writer lock", true, "locked by another program", true},
                      Trouble{"writer lock", false, "locked by another program", true},
                      Trouble{"full disk layer", true, "disk full", true},
                      Trouble{"full disk layer", false, "disk full", true},
                      Trouble{"full tmpfs", true, "disk full", true},
                      Trouble{"full tmpfs", false, "disk full", true},
                      Trouble{"read-only folder", true, "read-only folder", true}),
    [](const ::testing::TestParamInfo<Trouble>& info) {
        std::string name = std::string(info.param.name) + (info.param.atOpen ? "AtOpen" : "Later");
        std::erase_if(name, [](char c) { return c == ' ' || c == '-'; });
        return name;
    });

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
