// The instance lock: one holder at a time; a holder that ends lets the next one in.
#include "logic/app/InstanceLock.h"

#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

TEST(InstanceLock, SecondTakerIsToldItIsHeldUntilTheFirstLetsGo) {
    TemporaryFolder folder;
    const auto path = folder.path() / "paneforge.lock";
    auto first = InstanceLock::tryTake(path);
    ASSERT_TRUE(first);
    ASSERT_NE(first.value(), nullptr);
    auto second = InstanceLock::tryTake(path);
    ASSERT_TRUE(second);
    EXPECT_EQ(second.value(), nullptr);

    // Another process sees it held too (flock locks belong to the open file, not the process).
    const pid_t child = ::fork();
    if (child == 0) {
        auto taken = InstanceLock::tryTake(path);
        ::_exit(taken && taken.value() == nullptr ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    first.value().reset();
    auto third = InstanceLock::tryTake(path);
    ASSERT_TRUE(third);
    EXPECT_NE(third.value(), nullptr);
}

TEST(InstanceLock, ALinkInPlaceOfTheLockFileIsNotFollowed) {
    TemporaryFolder folder;
    const auto path = folder.path() / "paneforge.lock";
    std::filesystem::create_symlink(folder.path() / "elsewhere", path);
    auto taken = InstanceLock::tryTake(path);
    EXPECT_FALSE(taken);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "elsewhere"));
}
