// The command line: --help and --version answer on standard output without opening a
// window; anything else is refused with the usage.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct Answer {
    int status = -1;
    std::string out;
};

Answer RunWith(const std::string& arguments) {
    Answer answer;
    // No display: a program that tried to open a window would fail instead.
    const std::string command = "env -u DISPLAY SDL_VIDEODRIVER=dummy \"" +
                                std::string(QUILLOMAR_BINARY) + "\" " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return answer;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) answer.out += buffer;
    const int status = pclose(pipe);
    answer.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return answer;
}

TEST(CommandLine, HelpVersionAndRefusal) {
    const Answer help = RunWith("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: quillomar", 0), 0u) << help.out;
    const Answer version = RunWith("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("quillomar ", 0), 0u) << version.out;
    EXPECT_NE(version.out.find('.'), std::string::npos) << version.out;
    const Answer unknown = RunWith("--frobnicate");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.out.find("unknown option '--frobnicate'"), std::string::npos) << unknown.out;
    EXPECT_NE(unknown.out.find("Usage: quillomar"), std::string::npos);
}

}  // namespace
