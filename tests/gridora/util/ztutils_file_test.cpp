#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine2d/testing/TempFolder.h"
#include "gridora/util/ztutils.h"

namespace fs = std::filesystem;
namespace zt = gridora::ztutils;

namespace {

class ZtutilsFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(zt::setWritablePath(temp_.withSlash())); }

    std::string readFile(const std::string& name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string load(std::string_view name) const {
        std::size_t length = 99;
        auto buffer = zt::loadFile(name, "rb", length);
        if (!buffer) {
            EXPECT_EQ(length, 0u);
            return "<none>";
        }
        return std::string(reinterpret_cast<const char*>(buffer.get()), length);
    }

    engine2d::testing::TempFolder temp_;
    const fs::path& folder_ = temp_.path();
};

}  // namespace

TEST_F(ZtutilsFile, SaveThenLoadAndReplace) {
    const std::string data("save\0data", 9);
    ASSERT_TRUE(zt::saveFile("record.dat", data.data(), data.size()));
    EXPECT_EQ(readFile("record.dat"), data);
    EXPECT_EQ(load("record.dat"), data);

    ASSERT_TRUE(zt::saveFile("record.dat", "v2", 2));
    EXPECT_EQ(load("record.dat"), "v2");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1)
        << "no temporary file is left behind";

    fs::create_directory(folder_ / "sub");
    ASSERT_TRUE(zt::saveFile("sub/./nested", "n", 1));
    EXPECT_EQ(load("sub/nested"), "n");
    EXPECT_TRUE(zt::bExistFile((folder_ / "sub/nested").string()));
}

TEST_F(ZtutilsFile, EmptyMissingAndWritingModesGiveNone) {
    ASSERT_TRUE(zt::saveFile("empty", nullptr, 0));
    EXPECT_TRUE(zt::bExistFile((folder_ / "empty").string()));
    EXPECT_EQ(load("empty"), "<none>");
    EXPECT_EQ(load("missing"), "<none>");
    EXPECT_FALSE(zt::bExistFile((folder_ / "missing").string()));
    EXPECT_FALSE(zt::saveFile("no-such-folder/file", "x", 1));

    ASSERT_TRUE(zt::saveFile("keep", "kept", 4));
    std::size_t length = 0;
    EXPECT_EQ(zt::loadFile("keep", "wb", length), nullptr);
    EXPECT_EQ(zt::loadFile("keep", "r+b", length), nullptr);
    EXPECT_EQ(load("keep"), "kept") << "a writing mode must not truncate the file";
}

// Only regular files within the cap are read; anything else is as good as missing, at once: a
// folder or a FIFO of the name must neither throw nor wait for a writer, and a huge file must
// not be read into memory.
TEST_F(ZtutilsFile, OnlyRegularFilesWithinTheCapAreRead) {
    fs::create_directory(folder_ / "folder");
    ASSERT_EQ(::mkfifo((folder_ / "fifo").c_str(), 0600), 0);
    { std::ofstream huge(folder_ / "huge", std::ios::binary); }
    fs::resize_file(folder_ / "huge", std::size_t{1} << 30);  // sparse: no disk, no time
    const std::string atCap(zt::kMaxLoadSize, 'c');
    temp_.write("at-cap", atCap);
    temp_.write("over-cap", atCap + "!");
    temp_.write("small", "0123456789");

    for (const char* name : {"folder", "fifo", "huge", "over-cap"}) {
        EXPECT_EQ(load(name), "<none>") << name;
    }
    EXPECT_EQ(load("at-cap"), atCap);

    std::size_t length = 0;
    EXPECT_EQ(zt::loadFile("small", "rb", length, 9), nullptr) << "a smaller cap of the caller";
    EXPECT_EQ(length, 0u);
    ASSERT_NE(zt::loadFile("small", "rb", length, 10), nullptr);
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(zt::loadFile("huge", "rb", length, std::size_t{2} << 30), nullptr)
        << "no caller may raise the cap";
}

TEST_F(ZtutilsFile, NamesThatLeaveTheFolderAreRefused) {
    fs::create_directory(folder_ / "inner");
    ASSERT_TRUE(zt::setWritablePath((folder_ / "inner").string() + "/"));
    std::ofstream(folder_ / "outside") << "secret";
    const std::string outsideFull = (folder_ / "outside").string();

    const std::string refused[] = {
        "",
        "../outside",
        "..",
        "a/../../outside",
        "a/..",
        "..\\outside",
        outsideFull,
        "/tmp/x",
        std::string("a\0b", 3),
    };
    for (const auto& name : refused) {
        EXPECT_FALSE(zt::saveFile(name, "x", 1)) << name;
        EXPECT_EQ(load(name), "<none>") << name;
    }
    EXPECT_EQ(readFile("outside"), "secret");
    EXPECT_TRUE(zt::saveFile("..name", "ok", 2)) << "dots inside a name are fine";
    EXPECT_TRUE(zt::bExistFile(outsideFull)) << "bExistFile takes full paths";
}

TEST(ZtutilsWritablePath, MustEndWithSeparator) {
    ASSERT_TRUE(zt::setWritablePath("/tmp/gridora-a/"));
    EXPECT_FALSE(zt::setWritablePath("/tmp/gridora-b"));
    EXPECT_FALSE(zt::setWritablePath(""));
    EXPECT_EQ(zt::getWritablePath(), "/tmp/gridora-a/");
}

// A child rewrites the file in a loop with versions of different sizes and is killed while it
// writes; every round the file must be exactly one of the versions.
TEST_F(ZtutilsFile, KilledWriterLeavesACompleteVersion) {
    std::vector<std::string> versions;
    for (char fill : {'a', 'b', 'c', 'd'}) {
        versions.emplace_back(static_cast<std::size_t>(fill - 'a' + 1) * 300000, fill);
    }
    ASSERT_TRUE(zt::saveFile("save.dat", versions[0].data(), versions[0].size()));

    for (int round = 0; round < 12; ++round) {
        int progress[2];
        ASSERT_EQ(::pipe(progress), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(progress[0]);
            for (std::size_t i = 0;; ++i) {
                const std::string& version = versions[i % versions.size()];
                if (!zt::saveFile("save.dat", version.data(), version.size())) {
                    ::_exit(1);
                }
                if (::write(progress[1], "+", 1) != 1) {
                    ::_exit(1);
                }
            }
        }
        ::close(progress[1]);
        // Kill right after a few finished saves, while the next one is under way.
        char mark = 0;
        for (int saved = 0; saved < 1 + round % 3; ++saved) {
            ASSERT_EQ(::read(progress[0], &mark, 1), 1);
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(progress[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own";

        const std::string content = readFile("save.dat");
        bool complete = false;
        for (const auto& version : versions) {
            complete = complete || content == version;
        }
        ASSERT_TRUE(complete) << "round " << round << ": torn file of " << content.size()
                              << " bytes";
    }
}
