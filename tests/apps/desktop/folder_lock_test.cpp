#include "apps/desktop/folder_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "engine2d/testing/TempFolder.h"

namespace gridora::desktop {
namespace {

TEST(FolderLock, OneHolderAtATimeUntilItLetsGo) {
    const engine2d::testing::TempFolder folder;
    std::optional<FolderLock> first(std::in_place, folder.withSlash());
    EXPECT_TRUE(first->held());
    EXPECT_FALSE(first->inUse());

    const FolderLock second(folder.path().string());
    EXPECT_FALSE(second.held());
    EXPECT_TRUE(second.inUse());

    first.reset();
    const FolderLock third(folder.withSlash());
    EXPECT_TRUE(third.held());

    const FolderLock missing(folder.withSlash() + "missing/");
    EXPECT_FALSE(missing.held());
    EXPECT_FALSE(missing.inUse());
}

// Another game holds the folder until its process ends, however it ends.
TEST(FolderLock, AnotherProcessHoldsItUntilItDies) {
    const engine2d::testing::TempFolder folder;
    int locked[2];
    ASSERT_EQ(::pipe(locked), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const FolderLock lock(folder.withSlash());
        const char held = lock.held() ? 'y' : 'n';
        if (::write(locked[1], &held, 1) != 1) {
            ::_exit(1);
        }
        ::pause();
        ::_exit(0);
    }
    ::close(locked[1]);
    char held = 0;
    ASSERT_EQ(::read(locked[0], &held, 1), 1);
    ::close(locked[0]);
    EXPECT_EQ(held, 'y');
    EXPECT_TRUE(FolderLock(folder.withSlash()).inUse());

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(FolderLock(folder.withSlash()).held());
}

}  // namespace
}  // namespace gridora::desktop
