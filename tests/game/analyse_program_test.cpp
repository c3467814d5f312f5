// The quillomar-analyse command as a tool sees it: lines in, answer lines and errors out.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/program_run.h"

namespace {

struct Output {
    std::string out, err;
    int status = -1;
};

Output Analyse(const std::string& input) {
    std::string dir = std::string(QUILLOMAR_TEST_OUTPUT) + "/analyse";
    std::system(("mkdir -p '" + dir + "'").c_str());
    std::ofstream(dir + "/in.txt", std::ios::binary) << input;
    std::string command = std::string("'") + QUILLOMAR_ANALYSE + "' < '" + dir + "/in.txt' > '" +
                          dir + "/out.txt' 2> '" + dir + "/err.txt'";
    Output o;
    int raw = std::system(command.c_str());
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = ReadFileBytes(dir + "/out.txt");
    o.err = ReadFileBytes(dir + "/err.txt");
    return o;
}

TEST(AnalyseCommand, AnswersEachLineAndReportsBadOnes) {
    Output o = Analyse(
        "1 3 4 5 6 1 2 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1\n"
        "1 2 3\n"
        "\n"
        "3 3 3 3 3 1 0 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1");  // no final newline
    EXPECT_EQ(o.out,
              "S:1,0,3,4,5,6,0,0,0,0,35,0,0,19,0 A:000000000010010 U:0,0,0,0 T:0 C:0 L:1023 "
              "M:10000,11110,11111,11110,- D:T10000\n"
              "S:0,0,15,0,0,0,6,12,15,15,0,0,30,15,150 A:001000111100111 U:0,0,0,0 T:0 C:1024 "
              "L:1024 M:-,-,11111,01111,11111 D:E1024\n");
    EXPECT_EQ(o.err, "quillomar-analyse: line 2: 3 numbers, expected 22\n");
    EXPECT_EQ(o.status, 1);

    Output clean = Analyse("6 6 6 1 1 2 0 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1\n");
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.err, "");
    EXPECT_NE(clean.out.find(" D:E1015\n"), std::string::npos) << clean.out;
}

}  // namespace
