// The single-copy lock's word: a copy that finds the lock held learns the holder's
// process id, and whether the holder has begun to close.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/named_mutex.h"

namespace platform {
namespace {

TEST(ClosingMark, TheHoldersWordReachesTheNextComer) {
    char dir[] = "/tmp/quillomar-closing-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    setenv("QUILLOMAR_DEVICE_ROOT", dir, 1);
    bool exists = true;
    NamedMutex* holder = CreateNamedMutex("Closing test", exists);
    ASSERT_NE(holder, nullptr);
    EXPECT_FALSE(exists);

    // Running: its process id, not closing.
    EXPECT_EQ(CreateNamedMutex("Closing test", exists), nullptr);
    EXPECT_TRUE(exists);
    EXPECT_FALSE(NamedMutexHolderClosing());
    EXPECT_EQ(NamedMutexHolderPid(), long(getpid()));

    // Its end begun: closing, the id still known.
    MarkNamedMutexClosing(holder);
    EXPECT_EQ(CreateNamedMutex("Closing test", exists), nullptr);
    EXPECT_TRUE(exists);
    EXPECT_TRUE(NamedMutexHolderClosing());
    EXPECT_EQ(NamedMutexHolderPid(), long(getpid()));

    // Released: the next holder writes its own word over the old mark.
    ReleaseNamedMutex(holder);
    NamedMutex* next = CreateNamedMutex("Closing test", exists);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(CreateNamedMutex("Closing test", exists), nullptr);
    EXPECT_FALSE(NamedMutexHolderClosing());
    ReleaseNamedMutex(next);
    unsetenv("QUILLOMAR_DEVICE_ROOT");
    std::string cleanup = std::string("rm -rf ") + dir;
    EXPECT_EQ(std::system(cleanup.c_str()), 0);
}

}  // namespace
}  // namespace platform
