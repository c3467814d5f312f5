// Files read whole are read only when they are regular files of a bounded size: a FIFO,
// a device or a huge file named by mistake gives one clear line, never a hang.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/files.h"
#include "support/program_run.h"

namespace {

class BoundedRead : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::string(QUILLOMAR_TEST_OUTPUT) + "/bounded-read-" + std::to_string(getpid());
        mkdir(QUILLOMAR_TEST_OUTPUT, 0700);
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
        fifo = dir + "/fifo";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string Write(const char* name, size_t size) {
        std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
        return path;
    }
    std::string dir, fifo;
};

TEST_F(BoundedRead, OnlyRegularFilesUpToTheLimitAreRead) {
    using platform::FileRead;
    struct Case {
        const char* what;
        std::string path;
        FileRead result;
        size_t size;
    };
    const Case cases[] = {
        {"small file", Write("small", 10), FileRead::Read, 10},
        {"empty file", Write("empty", 0), FileRead::Read, 0},
        {"at the limit", Write("limit", platform::MaxReadBytes), FileRead::Read,
         platform::MaxReadBytes},
        {"one byte over", Write("over", platform::MaxReadBytes + 1), FileRead::TooLarge, 0},
        {"missing", dir + "/none", FileRead::Missing, 0},
        {"FIFO without a writer", fifo, FileRead::NotRegular, 0},
        {"endless device", "/dev/zero", FileRead::NotRegular, 0},
        {"folder", dir, FileRead::NotRegular, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = "old";
        EXPECT_EQ(platform::ReadBoundedFile(c.path.c_str(), text), c.result);
        EXPECT_EQ(text.size(), c.size);
    }
}

// A saved file that is there but cannot be read is held: WriteFileAtomically then
// refuses it and leaves it as it is; a missing one, and a readable one, are written.
TEST_F(BoundedRead, ASavedFileThatCannotBeReadIsHeldFromWrites) {
    using platform::FileRead;
    const std::string loop = dir + "/loop";
    ASSERT_EQ(symlink("loop", loop.c_str()), 0);
    struct Case {
        const char* what;
        std::string path;
        FileRead result;
        bool held;
    };
    const Case cases[] = {
        {"readable", Write("saved", 30), FileRead::Read, false},
        {"missing", dir + "/none", FileRead::Missing, false},
        {"FIFO", fifo, FileRead::NotRegular, true},
        {"folder", dir + "/sub", FileRead::NotRegular, true},
        {"looping link", loop, FileRead::Unreadable, true},
    };
    mkdir((dir + "/sub").c_str(), 0700);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes;
        EXPECT_EQ(platform::ReadSavedFile(c.path.c_str(), bytes, 24), c.result);
        EXPECT_EQ(bytes.size(), c.result == FileRead::Read ? 24u : 0u) << "at most the limit";
        EXPECT_EQ(platform::FileHeld(c.path.c_str()), c.held);
        EXPECT_EQ(platform::WriteFileAtomically(c.path.c_str(), "new", 3), !c.held);
    }
    struct stat info;
    EXPECT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(lstat(loop.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    // No temporary file is left by the writes or the refusals: saved, none, fifo, sub, loop.
    EXPECT_EQ(std::system(("test $(ls -A '" + dir + "' | wc -l) -eq 5").c_str()), 0);
}

// The program itself, given a FIFO or /dev/zero for its store or its script, says so and
// ends instead of waiting or filling its memory.
TEST_F(BoundedRead, TheProgramRefusesAStoreOrScriptThatIsNoFile) {
    struct Case {
        const char* variable;
        std::string path;
        const char* what;
        int status;
    };
    const Case cases[] = {
        {"QUILLOMAR_REGISTRY", fifo, "the registry store", 6},
        {"QUILLOMAR_REGISTRY", "/dev/zero", "the registry store", 6},
        {"QUILLOMAR_SCRIPT", fifo, "the script", 3},
        {"QUILLOMAR_SCRIPT", "/dev/zero", "the script", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.path);
        ProgramRun run;
        run.script = "seed 1\nwait 1000\n";
        run.timeoutSeconds = 60;
        run.environment = {{c.variable, c.path}};
        ASSERT_TRUE(run.Start());
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, c.status);
        EXPECT_NE(run.errorOutput.find(std::string(c.what) + " " + c.path +
                                       " is not a regular file; not read\n"),
                  std::string::npos)
            << run.errorOutput;
    }
}

// The saved files too: one that is there but cannot be read (a FIFO, a folder, a link
// that loops, one this user may not read) neither blocks the start nor is replaced by
// defaults at the end: it is said at the start and at the end, left as it is, the
// exit status says the game was not saved, and the other files are saved as usual.
TEST_F(BoundedRead, ASavedFileThatCannotBeReadIsSaidAndNeverSavedOver) {
    enum Kind { Fifo, Folder, LoopingLink, NoReadPermission };
    const char* kindNames[] = {"FIFO", "folder", "looping link", "mode 000"};
    for (const char* name : {"prefs", "prefsUns", "stats", "levels", "settings"}) {
        for (Kind kind : {Fifo, Folder, LoopingLink, NoReadPermission}) {
            // Root reads through the mode bits.
            if (kind == NoReadPermission && geteuid() == 0) continue;
            SCOPED_TRACE(std::string(name) + " as a " + kindNames[kind]);
            ProgramRun run;
            run.script = "seed 1\nwait 5000\ntap 120 200\nwait 1500\nquit\n";
            run.timeoutSeconds = 60;
            run.Prepare();
            mkdir(run.userDir.c_str(), 0700);
            const std::string path = run.userDir + "/" + name;
            switch (kind) {
                case Fifo: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
                case Folder: ASSERT_EQ(mkdir(path.c_str(), 0700), 0); break;
                case LoopingLink: ASSERT_EQ(symlink(name, path.c_str()), 0); break;
                case NoReadPermission:
                    std::ofstream(path) << "kept";
                    chmod(path.c_str(), 0);
                    break;
            }
            ASSERT_TRUE(run.Start());
            EXPECT_FALSE(run.timedOut);
            EXPECT_EQ(run.exitStatus, 4) << run.errorOutput;
            EXPECT_EQ(run.errorOutput.rfind("quillomar: " + path + " cannot be read (", 0), 0u)
                << run.errorOutput;
            EXPECT_NE(run.errorOutput.find("quillomar: " + path + " not saved: it could not be read"),
                      std::string::npos)
                << run.errorOutput;
            struct stat after;
            ASSERT_EQ(lstat(path.c_str(), &after), 0);
            switch (kind) {
                case Fifo: EXPECT_TRUE(S_ISFIFO(after.st_mode)); break;
                case Folder: EXPECT_TRUE(S_ISDIR(after.st_mode)); break;
                case LoopingLink: EXPECT_TRUE(S_ISLNK(after.st_mode)); break;
                case NoReadPermission:
                    chmod(path.c_str(), 0600);
                    EXPECT_EQ(ReadFileBytes(path), "kept");
                    break;
            }
            for (const char* other : {"prefs", "prefsUns"}) {
                if (std::string(other) == name) continue;
                struct stat saved;
                EXPECT_TRUE(stat((run.userDir + "/" + other).c_str(), &saved) == 0 &&
                            S_ISREG(saved.st_mode))
                    << other << " is saved as usual";
            }
        }
    }
}

}  // namespace
