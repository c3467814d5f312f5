// The signal file and the error log in the device root.
#include "runtime/signal_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "audio_env.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SignalFile, WriteThenConsumeOnce) {
    std::string buf = audiotest::DeviceRoot() + "/buf";
    // An earlier use of the signal code may have left the file, and the first consume must find
    // none.
    fs::remove(buf);
    EXPECT_FALSE(runtime::ConsumeSignalFile());
    runtime::WriteSignalFile();
    runtime::WriteSignalFile();  // several writes are one signal
    // Ten zero bytes in all after two writes: the second replaces the first instead of adding to
    // it.
    EXPECT_EQ(Read(buf), std::string(10, '\0'));
    struct stat st {};
    ASSERT_EQ(stat(buf.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(runtime::ConsumeSignalFile());
    EXPECT_FALSE(runtime::ConsumeSignalFile());
    EXPECT_FALSE(fs::exists(buf));
}

TEST(SignalFile, ErrorLogIsReplacedEachTime) {
    std::string log = audiotest::DeviceRoot() + "/exiter";
    { std::ofstream(log) << "older and longer contents"; }
    // The old text is longer than the message, so a write that did not truncate would leave its
    // tail behind.
    runtime::LogError(0);
    EXPECT_EQ(Read(log), "error num 0");
    runtime::LogError(-12);
    EXPECT_EQ(Read(log), "error num -12");
}

TEST(SignalFile, PlantedLinksAreNotFollowed) {
    std::string victim = audiotest::ScratchDir() + "/victim";
    for (const char* name : {"/buf", "/exiter"}) {
        { std::ofstream(victim) << "keep"; }
        std::string path = audiotest::DeviceRoot() + name;
        fs::remove(path);
        fs::create_symlink(victim, path);
        runtime::WriteSignalFile();
        runtime::LogError(0);
        // Had either write gone through the link, the victim's text would have changed.
        EXPECT_EQ(Read(victim), "keep") << name;
        fs::remove(path);
    }
    // A link at "buf" is still a signal to take: deleting removes the link only.
    fs::remove(audiotest::DeviceRoot() + "/buf");
    // The pass for "/exiter" wrote a plain signal file at "buf", and create_symlink throws when
    // the name is taken, hence the removal first.
    fs::create_symlink(victim, audiotest::DeviceRoot() + "/buf");
    EXPECT_TRUE(runtime::ConsumeSignalFile());
    EXPECT_TRUE(fs::exists(victim));
}

}  // namespace
