// The quillomar-analyse command as a tool sees it: lines in, answer lines and errors out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <algorithm>

#include "support/program_run.h"

namespace {

// The result of one run: both output streams read back whole, and the exit code. The status starts
// at -1, which no exit code can be, so a run that did not exit normally fails the checks for 0, 1
// or 2.
struct Output {
    std::string out, err;
    int status = -1;
};

// Runs the command through the shell with files for its three streams. The arguments go in
// unquoted, so the shell splits "simulate 300 --seed 3" into words; the paths are quoted. A second
// call in the same test reuses the folder and overwrites the files, but an Output returned earlier
// keeps its own strings.
Output Analyse(const std::string& input, const std::string& arguments = "") {
    // A folder per test: the tests of this file run at the same time.
    std::string dir = std::string(QUILLOMAR_TEST_OUTPUT) + "/analyse-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::system(("mkdir -p '" + dir + "'").c_str());
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the command reads it.
    std::ofstream(dir + "/in.txt", std::ios::binary) << input;
    std::string command = std::string("'") + QUILLOMAR_ANALYSE + "' " + arguments + " < '" + dir + "/in.txt' > '" +
                          dir + "/out.txt' 2> '" + dir + "/err.txt'";
    Output o;
    int raw = std::system(command.c_str());
    // std::system returns a wait status, not an exit code; WEXITSTATUS has a meaning only where
    // WIFEXITED holds.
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
    // One bad line is enough for status 1, although the lines around it were answered.
    EXPECT_EQ(o.status, 1);

    Output clean = Analyse("6 6 6 1 1 2 0 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1\n");
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.err, "");
    EXPECT_NE(clean.out.find(" D:E1015\n"), std::string::npos) << clean.out;
}

// The summary of simulated games is the summary of their own per-game totals.
TEST(AnalyseCommand, SimulateSummarisesThePerGameTotals) {
    Output games = Analyse("", "simulate 300 --seed 3 --seats 3 --per-game");
    ASSERT_EQ(games.status, 0) << games.err;
    std::istringstream lines(games.out);
    std::vector<int> totals;
    int number = 0, expectNumber = 1;
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        ASSERT_TRUE(words >> number) << line;
        EXPECT_EQ(number, expectNumber++);
        int seats = 0, t = 0;
        while (words >> t) {
            totals.push_back(t);
            ++seats;
        }
        EXPECT_EQ(seats, 3) << line;
    }
    // 300 games of three seats. Stopping here on a wrong size also protects totals.back() and
    // totals[449] below.
    ASSERT_EQ(totals.size(), 900u);
    double sum = 0;
    for (int t : totals) sum += t;
    std::sort(totals.begin(), totals.end());

    Output summary = Analyse("", "simulate 300 --seed 3 --seats 3");
    ASSERT_EQ(summary.status, 0) << summary.err;
    char mean[32];
    // The expected text is built with two decimals and the comma after it, so the search compares
    // the mean as printed, rounding included.
    std::snprintf(mean, sizeof mean, "mean %.2f,", sum / 900);
    EXPECT_NE(summary.out.find("games 300, seats 3, seed 3: 900 sheets\n"), std::string::npos)
        << summary.out;
    EXPECT_NE(summary.out.find(mean), std::string::npos) << summary.out;
    EXPECT_NE(summary.out.find("best " + std::to_string(totals.back()) + "\n"), std::string::npos);
    // Nearest rank: the 450th of 900 sorted totals is the median.
    EXPECT_NE(summary.out.find(", 50% " + std::to_string(totals[449]) + ","), std::string::npos)
        << summary.out;
    EXPECT_NE(summary.out.find("faces rolled in the games: "), std::string::npos);
    EXPECT_EQ(Analyse("", "simulate 300 --seed 3 --seats 3").out, summary.out);  // repeatable
}

TEST(AnalyseCommand, SimulateRefusesBadArguments) {
    for (const char* bad : {"simulate", "simulate x", "simulate 10 --seats 5", "simulate 10 --seed",
                            "simulate 10 --faces -1", "simulate 10 20"}) {
        Output o = Analyse("", bad);
        // Status 2 means refused arguments, as opposed to 1 for bad input lines. The list covers a
        // missing count, a word as the count, five seats, an option without its value, a negative
        // number and a second count.
        EXPECT_EQ(o.status, 2) << bad;
        EXPECT_NE(o.err.find("usage: quillomar-analyse simulate"), std::string::npos) << bad;
    }
}

// Single throws of the random source, counted: six faces adding up to the throws asked.
TEST(AnalyseCommand, SimulateCountsFaces) {
    Output o = Analyse("", "simulate 0 --seed 9 --faces 60000");
    ASSERT_EQ(o.status, 0) << o.err;
    // Zero games are accepted and the single throws are still counted. Reading starts at their
    // heading, which the first getline then skips.
    size_t at = o.out.find("faces of single throws: 60000\n");
    ASSERT_NE(at, std::string::npos) << o.out;
    std::istringstream rest(o.out.substr(at));
    std::string line;
    std::getline(rest, line);
    long sum = 0;
    for (int f = 1; f <= 6; ++f) {
        ASSERT_TRUE(std::getline(rest, line));
        int face = 0;
        long count = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "  face %d: %ld", &face, &count), 2) << line;
        EXPECT_EQ(face, f);
        sum += count;
    }
    EXPECT_EQ(sum, 60000);
    ASSERT_TRUE(std::getline(rest, line));
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(line.rfind("  chi-square ", 0), 0u) << line;
}

// The best move and the expected final total of each line; positions the rules cannot
// reach get ? and a line on standard error.
TEST(AnalyseCommand, HintAnswersEachPosition) {
    Output o = Analyse(
        "1 3 4 5 6 1 2 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1\n"
        "1 1 1 1 1 0 3 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1\n"
        // Chance alone open, one roll left: keep 4 and 5 (9 + 3 x 3.5 = 19.5 to come)
        // on a sheet of 327 with the bonus.
        "1 2 3 4 5 2 1 3 6 9 12 15 18 10 14 20 25 30 40 25 -1 50\n"
        "1 2 3 4 5 3 0 3 6 9 12 15 18 10 14 20 25 30 40 25 -1 50\n"
        "1 2 3 4 6 1 9 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1\n"
        "1 2 3\n"
        "1 2 3 4 6 1 2 7 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1\n"
        "6 6 6 6 2 2 1 3 6 9 12 15 -1 10 14 20 25 30 40 25 20 -1\n",
        "hint");
    EXPECT_EQ(o.status, 1);
    std::istringstream lines(o.out);
    std::string line;
    std::vector<std::string> answers;
    while (std::getline(lines, line)) answers.push_back(line);
    ASSERT_EQ(answers.size(), 7u) << o.out;
    // The small straight for 35 at once, two rolls saved.
    EXPECT_EQ(answers[0].substr(0, 8), "H:E1020 ");
    double v = 0;
    ASSERT_EQ(std::sscanf(answers[0].c_str(), "H:E1020 V:%lf", &v), 1);
    EXPECT_NEAR(v, 380.8, 0.1);
    // No roll has been made yet, so all five dice are thrown whatever they show, and the value is
    // that of a whole game from an empty sheet.
    ASSERT_EQ(std::sscanf(answers[1].c_str(), "H:T11111 V:%lf", &v), 1) << answers[1];
    EXPECT_NEAR(v, 380.9, 0.05);
    EXPECT_EQ(answers[2], "H:T11100 V:346.50");
    // The same sheet with no rolls left: Chance takes 1 + 2 + 3 + 4 + 5 = 15, and 327 + 15 = 342.
    EXPECT_EQ(answers[3], "H:E1023 V:342.00");
    EXPECT_EQ(answers[4], "?");
    EXPECT_EQ(answers[5], "?");
    EXPECT_EQ(answers[6].substr(0, 8), "H:T00001");
    EXPECT_NE(o.err.find("line 5: not a position of the game: 10 rolls in the turn"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("line 6: 3 numbers, expected 22"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("line 7: not a position of the game: score 1010 is 7"), std::string::npos) << o.err;

    Output none = Analyse("1 3 4 5 6 1 2 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1\n",
                          "hint --table /nonexistent/strategy");
    EXPECT_EQ(none.status, 1);
    // Without its table the command answers nothing at all, not even a question mark for the line.
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("no strategy table"), std::string::npos) << none.err;
}

// The levels of simulated games: classic is the default and plays as it always did; the
// expert plays far better; a duel counts every game once.
TEST(AnalyseCommand, SimulateLevelsAndDuels) {
    Output plain = Analyse("", "simulate 300 --seed 5 --seats 2");
    Output classic = Analyse("", "simulate 300 --seed 5 --seats 2 --player classic");
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, classic.out);

    Output expert = Analyse("", "simulate 300 --seed 5 --seats 1 --player expert");
    ASSERT_EQ(expert.status, 0) << expert.err;
    double mean = 0;
    ASSERT_EQ(std::sscanf(expert.out.c_str() + expert.out.find("total: mean"), "total: mean %lf", &mean), 1);
    // The tolerance has the form of four standard errors of a mean over 300 totals with a spread
    // of 55: 4 x 55 / 17.3, about 12.7 points either way.
    EXPECT_NEAR(mean, 380.9, 4 * 55.0 / std::sqrt(300.0));

    Output duel = Analyse("", "simulate 300 --seed 5 --duel expert beginner");
    ASSERT_EQ(duel.status, 0) << duel.err;
    size_t at = duel.out.find("  seat 1 expert: ");
    ASSERT_NE(at, std::string::npos) << duel.out;
    unsigned long wins = 0, ties = 0, losses = 0;
    // The starred conversions read the percentages without storing them, so sscanf counts three
    // results, not five.
    ASSERT_EQ(std::sscanf(duel.out.c_str() + at, "  seat 1 expert: %lu wins (%*f%%), %lu ties (%*f%%), %lu losses",
                          &wins, &ties, &losses),
              3);
    EXPECT_EQ(wins + ties + losses, 300u);
    // More than 240 of 300 means that the expert has to win over 80 per cent of the games.
    EXPECT_GT(wins, 240u);
    EXPECT_EQ(Analyse("", "simulate 10 --duel expert").status, 2);
    EXPECT_EQ(Analyse("", "simulate 10 --player master").status, 2);
}

}  // namespace
