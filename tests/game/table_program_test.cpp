// Whole games in the real program: taps from a script, the trace, pictures of the table.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/simulation.h"
#include "game/combinations.h"
#include "persist/prefs.h"
#include "persist/stats.h"
#include "platform/random.h"
#include "support/program_run.h"

namespace {

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    std::string Centre() const {
        return std::to_string(x + w / 2) + " " + std::to_string(y + h / 2);
    }
};

// Object boxes of a form layout in assets/forms, by id.
std::map<int, Box> FormLayout(int formId) {
    std::map<int, Box> boxes;
    std::ifstream in(std::string(QUILLOMAR_SOURCE_DIR) + "/assets/forms/" + std::to_string(formId) +
                     ".form");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        Box b;
        int id = 0;
        if (!(words >> kind) || (kind != "control" && kind != "field")) continue;
        if (words >> id >> b.x >> b.y >> b.w >> b.h) boxes[id] = b;
    }
    return boxes;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool Load(const std::string& path) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
        image.format = PNG_FORMAT_RGBA;
        rgba.resize(PNG_IMAGE_SIZE(image));
        width = int(image.width);
        height = int(image.height);
        return png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
    }
    // Whether two pictures agree over a rectangle.
    bool SameArea(const Picture& other, int x, int y, int w, int h) const {
        for (int row = y; row < y + h; ++row) {
            for (int col = x; col < x + w; ++col) {
                size_t at = (size_t(row) * size_t(width) + size_t(col)) * 4;
                if (!std::equal(rgba.begin() + long(at), rgba.begin() + long(at) + 3,
                                other.rgba.begin() + long(at)))
                    return false;
            }
        }
        return true;
    }
};

class TableProgram : public ::testing::Test {
protected:
    std::map<int, Box> table = FormLayout(1000);
    std::map<int, Box> setup = FormLayout(1200);
    std::map<int, Box> menu = FormLayout(1400);
    std::string script;

    void Line(const std::string& s) { script += s + "\n"; }
    void Tap(const Box& b, int waitMs) {
        Line("tap " + b.Centre());
        Line("wait " + std::to_string(waitMs));
    }
    // Through the intro and start screen to the menu.
    void ToMenu(int seed) {
        Line("seed " + std::to_string(seed));
        Line("wait 5000");
        Line("tap 120 160");
        Line("wait 2000");
    }
    // On into the setup.
    void ToSetup() {
        ToMenu(5);
        Tap(menu[1402], 1500);
    }
    void Name(int seat, const std::string& name) {
        Tap(setup[1230 + seat], 300);
        Line("type " + name);
        Line("wait 300");
    }
    // A game of Ann and Bob begun, Ann's dice thrown once and landed.
    void AnnAndBobFirstThrow() {
        ToSetup();
        Name(0, "Ann");
        Name(1, "Bob");
        Tap(setup[1201], 3000);
        Tap(table[1006], 300);
        Tap(table[1007], 2500);
    }
    void Turn(int combination, int rollsBeforeEntering = 1) {
        for (int r = 0; r < rollsBeforeEntering; ++r) {
            Tap(table[1006], 300);
            Tap(table[1007], 2500);
        }
        Tap(table[combination], 400);
        Tap(table[1008], 1000);
    }
    // The first two seats played by the computer under these names (each replacing the
    // name a computer seat comes with).
    void ComputerSeats(const char* const (&names)[2]) {
        for (int s = 0; s < 2; ++s) {
            Tap(setup[1206 + 2 * s], 300);
            Tap(setup[1230 + s], 300);
            for (int k = 0; k < 7; ++k) Line("key backspace");
            Line("type " + std::string(names[s]));
            Line("wait 300");
        }
    }
    static int Count(const std::vector<std::string>& lines, const std::string& what) {
        return int(std::count(lines.begin(), lines.end(), what));
    }
};

TEST_F(TableProgram, TwoPeoplePlayAWholeGameByTaps) {
    ToSetup();
    Name(0, "Ann");
    Name(1, "Bob");
    Tap(setup[1201], 3000);
    Line("shot table_turn_start.png");

    // Ann's first turn shows every phase.
    Tap(table[1006], 300);
    Line("shot table_spinning.png");
    Tap(table[1007], 2500);
    Line("shot table_between_rolls.png");
    Tap(table[1001], 400);
    Tap(table[1003], 400);
    Line("shot table_dice_kept.png");
    Tap(table[1006], 300);
    Tap(table[1007], 2500);
    Tap(table[1025], 600);
    Line("shot sheet_of_other_seat.png");
    Line("tap 60 100");
    Line("wait 600");
    Tap(table[1010], 400);
    Line("shot table_combination_entered.png");
    Tap(table[1009], 400);
    Line("shot table_after_undo.png");
    Tap(table[1006], 300);
    Tap(table[1007], 2500);
    Line("shot table_no_rolls_left.png");
    Tap(table[1010], 400);
    Tap(table[1008], 1200);

    Turn(1010);  // Bob
    for (int k = 1; k < 15; ++k) {
        Turn(1010 + k);
        Turn(1010 + k);
    }
    Line("wait 1000");
    Line("shot results.png");
    Line("tap 120 160");
    Line("wait 2000");
    Line("shot hall_of_fame.png");

    ProgramRun run;
    run.script = script;
    run.keep = true;  // the pictures of every phase stay for looking at
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    std::vector<std::string> events = run.TraceEvents();
    EXPECT_EQ(Count(events, "turn 0"), 15);
    EXPECT_EQ(Count(events, "turn 1"), 15);
    EXPECT_EQ(Count(events, "game over"), 1);
    EXPECT_EQ(run.TraceEvents("score").size(), 31u);  // one of them undone
    auto over = std::find(events.begin(), events.end(), "game over");
    ASSERT_NE(over, events.end());
    EXPECT_NE(std::find(over, events.end(), "form 1300 enter"), events.end());
    // The turns alternate, Ann first.
    std::vector<std::string> turns = run.TraceEvents("turn");
    for (size_t i = 0; i < turns.size(); ++i) EXPECT_EQ(turns[i], i % 2 ? "turn 1" : "turn 0");

    Picture start, other, results;
    ASSERT_TRUE(start.Load(run.PicturePath("table_turn_start.png")));
    ASSERT_TRUE(other.Load(run.PicturePath("sheet_of_other_seat.png")));
    ASSERT_TRUE(results.Load(run.PicturePath("results.png")));
    EXPECT_FALSE(start.SameArea(other, 185, 0, 55, 221));  // the button column is covered
    const Box& panel = table[1031];
    EXPECT_FALSE(start.SameArea(results, panel.x, panel.y, panel.w, panel.h));
}

TEST_F(TableProgram, FourComputersPlayAtTopSpeed) {
    ToSetup();
    Tap(setup[1203], 300);
    Tap(setup[1203], 300);
    const char* names[4] = {"Robo", "Mech", "Tin", "Bolt"};
    for (int s = 0; s < 4; ++s) {
        Tap(setup[1206 + 2 * s], 300);
        Name(s, names[s]);
    }
    Tap(setup[1201], 3000);
    Line("shot computers_start.png");
    Line("wait 20000");
    Line("shot computers_playing.png");
    Line("wait 400000");
    Line("shot computers_results.png");
    Line("tap 120 160");
    Line("wait 2000");
    Line("shot computers_hall_of_fame.png");

    ProgramRun run;
    run.script = script;
    run.userFiles.push_back({"prefs", std::string("\0\0\0\0\3\0\0\x08", 8)});
    run.keep = true;
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    std::vector<std::string> events = run.TraceEvents();
    for (int s = 0; s < 4; ++s) EXPECT_EQ(Count(events, "turn " + std::to_string(s)), 15) << s;
    EXPECT_EQ(run.TraceEvents("score").size(), 60u);
    auto over = std::find(events.begin(), events.end(), "game over");
    ASSERT_NE(over, events.end());
    EXPECT_NE(std::find(over, events.end(), "form 1300 enter"), events.end());
    // Each computer turn ends with its own Next; every roll is stopped.
    EXPECT_EQ(Count(events, "select 1008"), 60);
    EXPECT_EQ(Count(events, "select 1006"), Count(events, "select 1007"));
}

// The sheets of two seats from the trace's scores, game after game (30 scores a game).
template <size_t Games>
bool SheetsOfTrace(const ProgramRun& run, int16_t (&sheets)[Games][2][15]) {
    for (auto& game : sheets)
        for (auto& sheet : game) std::fill(sheet, sheet + 15, int16_t(-1));
    std::vector<std::string> scores = run.TraceEvents("score");
    if (scores.size() != Games * 30) return false;
    for (size_t n = 0; n < scores.size(); ++n) {
        unsigned seat = 0, id = 0;
        int score = 0;
        if (std::sscanf(scores[n].c_str(), "score %u %u %d", &seat, &id, &score) != 3 || seat > 1 ||
            id < 1010 || id > 1024)
            return false;
        sheets[n / 30][seat][id - 1010] = int16_t(score);
    }
    return true;
}

// Plays the script (a game of two computer seats at speed 8) to its end and compares the
// sheets with PlayComputerGame's for those levels. The program seeds once; the seats of a
// first start take their resting dice from it before the setup draws those of the new game.
void PlaysAsSimulated(ProgramRun& run, const game::ComputerLevel* levels) {
    run.userFiles.push_back({"prefs", std::string("\0\0\0\0\3\0\0\x08", 8)});
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    ASSERT_EQ(run.TraceEvents("score").size(), 30u);
    int16_t table[1][2][15];
    ASSERT_TRUE(SheetsOfTrace(run, table));
    platform::SeedRandom(5);
    for (int i = 0; i < 20; ++i) platform::Random();
    game::SimulatedGame simulated;
    game::PlayComputerGame(2, simulated, levels);
    for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(std::vector<int16_t>(simulated.sheets[s].scores, simulated.sheets[s].scores + 15),
                  std::vector<int16_t>(table[0][s], table[0][s] + 15))
            << "seat " << s;
    }
}

// The simulated games are the table's games: from the same seed, two computer seats
// on the table enter the same scores as PlayComputerGame gives.
TEST_F(TableProgram, SimulatedGameIsTheTablesGame) {
    ToSetup();
    const char* names[2] = {"Robo", "Mech"};
    ComputerSeats(names);
    Tap(setup[1201], 3000);
    Line("wait 250000");

    ProgramRun run;
    run.script = script;
    ASSERT_NO_FATAL_FAILURE(PlaysAsSimulated(run, nullptr));
}

// The levels on the table are the simulated levels: an expert and a beginner chosen on
// the setup (the computer's toggle steps CPU, Expert, Novice) play the scores that
// PlayComputerGame gives those levels from the same seed, and the levels are kept in the
// file "levels" beside "prefs".
TEST_F(TableProgram, ExpertAndBeginnerPlayAsSimulated) {
    ToSetup();
    const char* names[2] = {"Ace", "Newt"};
    ComputerSeats(names);
    Tap(setup[1205], 300);  // seat 1: CPU -> Expert
    Tap(setup[1207], 300);  // seat 2: CPU -> Expert -> Novice
    Tap(setup[1207], 300);
    Line("shot setup_levels.png");
    Tap(setup[1201], 3000);
    Line("wait 400000");

    ProgramRun run;
    run.script = script;
    ASSERT_TRUE(game::StrategyAvailable());
    const game::ComputerLevel seatLevels[2] = {game::ComputerLevel::Expert, game::ComputerLevel::Beginner};
    ASSERT_NO_FATAL_FAILURE(PlaysAsSimulated(run, seatLevels));
    std::string levels = ReadFileBytes(run.userDir + "/levels");
    ASSERT_EQ(levels.size(), 1520u);
    EXPECT_EQ(levels.substr(4, 3), "Ace");
    EXPECT_EQ(int(levels[4 + 9]), 2);       // expert
    EXPECT_EQ(int(levels[24 + 9]), 1);      // beginner
}

// The hint at the table is the rules checker's hint of the same position: the Hint button
// after the first roll, the key H after the second (a die kept in between).
TEST_F(TableProgram, HintIsTheCheckersBestMove) {
    ToSetup();
    Name(0, "Ann");
    Tap(setup[1204], 800);  // one seat
    Tap(setup[1201], 3000);
    Tap(table[1006], 300);
    Tap(table[1007], 2500);
    Tap(table[1099], 800);
    Tap(table[1001], 400);
    Tap(table[1006], 300);
    Tap(table[1007], 2500);
    Line("key h");
    Line("wait 500");
    ProgramRun run;
    run.script = script;
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    std::vector<std::string> hints = run.TraceEvents("hint");
    ASSERT_EQ(hints.size(), 2u);
    std::string lines, expected;
    for (const std::string& h : hints) {
        char dice[8], move[8];
        int made = 0, left = 0;
        double total = 0;
        ASSERT_EQ(std::sscanf(h.c_str(), "hint %5s %d %d %7s %lf", dice, &made, &left, move, &total), 5) << h;
        for (int i = 0; i < 5; ++i) lines += std::string(1, dice[i]) + " ";
        lines += std::to_string(made) + " " + std::to_string(left);
        for (int b = 0; b < 15; ++b) lines += " -1";
        lines += "\n";
        char answer[64];
        std::snprintf(answer, sizeof answer, "H:%s V:%.2f\n", move, total);
        expected += answer;
    }
    std::string dir = run.folder;
    std::ofstream(dir + "/lines.txt") << lines;
    std::string command = std::string("'") + QUILLOMAR_ANALYSE + "' hint < '" + dir + "/lines.txt' > '" + dir +
                          "/hints.txt'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(dir + "/hints.txt"), expected);
}

// The coach's report after a person's game: the points given away are the sum of what the
// coach counted for each keep and entry (an entry taken back by Undo no longer counts),
// and the hints asked for; the file "levels" keeps the count.
TEST_F(TableProgram, CoachReportSumsWhatEachMoveGaveAway) {
    ToSetup();
    Name(0, "Ann");
    Tap(setup[1204], 800);  // one seat
    Tap(setup[1201], 3000);
    Tap(table[1006], 300);
    Tap(table[1007], 2500);
    Tap(table[1099], 800);   // a hint
    Tap(table[1006], 300);   // throw all five again: a keep the coach counts
    Tap(table[1007], 2500);
    Tap(table[1010], 400);   // Ones, taken back
    Tap(table[1009], 400);
    Tap(table[1011], 400);
    Tap(table[1008], 1000);
    for (int id = 1010; id <= 1024; ++id) {
        if (id != 1011) Turn(id);
    }
    Line("wait 2000");
    Line("shot report.png");
    Line("tap 120 160");
    Line("wait 2000");
    Line("shot fame.png");
    ProgramRun run;
    run.StopDiceByHand();
    run.script = script;
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    std::vector<std::string> given = run.TraceEvents("given");
    ASSERT_EQ(given.size(), 17u);  // one keep, 16 entries
    long sum = 0, undone = -1;
    for (const std::string& g : given) {
        unsigned seat = 9, whole = 0, part = 0;
        char kind[8];
        ASSERT_EQ(std::sscanf(g.c_str(), "given %u %7s %u.%u", &seat, kind, &whole, &part), 4) << g;
        long h = long(whole) * 100 + long(part);
        if (undone < 0 && std::string(kind) == "entry") {
            undone = h;  // the first entry, Ones, is taken back
        } else {
            sum += h;
        }
    }
    std::vector<std::string> coach = run.TraceEvents("coach");
    ASSERT_EQ(coach.size(), 1u);
    unsigned seat = 9, whole = 0, part = 0, hints = 0;
    ASSERT_EQ(std::sscanf(coach[0].c_str(), "coach %u %u.%u %u", &seat, &whole, &part, &hints), 4) << coach[0];
    EXPECT_EQ(seat, 0u);
    EXPECT_EQ(long(whole) * 100 + long(part), sum);
    EXPECT_EQ(hints, 1u);
    std::string levels = ReadFileBytes(run.userDir + "/levels");
    ASSERT_EQ(levels.size(), 1520u);
    EXPECT_EQ(uint8_t(levels[4 + 10]), 1);  // the hint
    // The hall of fame marks the game as played with hints.
    EXPECT_EQ(levels.substr(84, 4), std::string("Ann\0", 4));
    // The name's coach figures: one game, one hint, the points given away.
    EXPECT_EQ(levels.substr(240, 4), std::string("Ann\0", 4));
    EXPECT_EQ(uint8_t(levels[240 + 8]), 1);
    EXPECT_EQ(uint8_t(levels[240 + 12]), 1);
    uint32_t figure = 0;
    for (int b = 3; b >= 0; --b) figure = figure * 256 + uint8_t(levels[240 + 16 + b]);
    EXPECT_EQ(long(figure), sum);
}

// Without the strategy table (missing, or damaged: refused alike) the computer's toggle
// goes back to a person as it always did, and the table is said once on standard error.
TEST_F(TableProgram, WithoutTheStrategyTableOnlyTheClassicComputer) {
    ToSetup();
    Tap(setup[1208], 300);  // seat 2: Human -> CPU
    Tap(setup[1207], 300);  // CPU -> Human: no expert without the table
    Tap(setup[1208], 300);  // and CPU again
    Line("wait 500");
    for (const char* table : {"missing", "damaged"}) {
        SCOPED_TRACE(table);
        ProgramRun run;
        run.script = script;
        run.removeFiles.push_back("strategy");
        if (table[0] == 'd') run.installFiles.push_back({"strategy", std::string(1000, 'x')});
        ASSERT_TRUE(run.Start());
        EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
        std::vector<std::string> selects = run.TraceEvents("select");
        EXPECT_EQ(Count(selects, "select 1208"), 2);
        EXPECT_EQ(Count(selects, "select 1207"), 1);
        EXPECT_TRUE(run.TraceEvents("level").empty());
        size_t first = run.errorOutput.find("strategy table");
        ASSERT_NE(first, std::string::npos) << run.errorOutput;
        EXPECT_EQ(run.errorOutput.find("strategy table", first + 1), std::string::npos) << run.errorOutput;
    }
}

// Two games by two names, then the statistics screen: its counts are those of the
// trace's scores, and the file "stats" beside "prefs" holds them for the next start.
TEST_F(TableProgram, StatisticsShowTwoGamesOfTwoNames) {
    std::map<int, Box> fame = FormLayout(1300);
    std::map<int, Box> stats = FormLayout(1900);
    ToSetup();
    const char* names[2] = {"Robo", "Mech"};
    ComputerSeats(names);
    for (const char* game : {"first", "second"}) {
        Line(std::string("shot setup_") + game + ".png");
        Tap(setup[1201], 3000);
        Line("wait 250000");
        Line("tap 120 160");  // the results wait for a tap
        Line("wait 2000");
        Line(std::string("shot fame_") + game + ".png");
        if (game[0] == 's') break;
        Tap(fame[1302], 1500);
        Tap(menu[1402], 1500);  // the setup keeps the seats of the last game
    }
    Tap(fame[1304], 1500);
    Line("shot stats_list.png");
    Line("tap 60 120");
    Line("wait 800");
    Line("shot stats_first_name.png");
    Tap(stats[1902], 800);
    Line("tap 60 139");
    Line("wait 800");
    Line("shot stats_second_name.png");
    Tap(stats[1902], 800);
    Tap(stats[1902], 1500);
    Line("shot fame_again.png");

    ProgramRun run;
    run.script = script;
    run.userFiles.push_back({"prefs", std::string("\0\0\0\0\3\0\0\x08", 8)});
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    std::vector<std::string> scores = run.TraceEvents("score");
    ASSERT_EQ(scores.size(), 60u);
    EXPECT_EQ(Count(run.TraceEvents("form"), "form 1900 enter"), 1);

    int16_t sheets[2][2][15];
    ASSERT_TRUE(SheetsOfTrace(run, sheets));
    // The faces the dice showed: the simulated games from the same seed are these games.
    platform::SeedRandom(5);
    for (int i = 0; i < 20; ++i) platform::Random();
    game::SimulatedGame played[2];
    for (game::SimulatedGame& g : played) game::PlayComputerGame(2, g);

    persist::StatisticsRecord record;
    persist::Repairs repairs;
    std::string bytes = ReadFileBytes(run.userDir + "/stats");
    persist::DecodeStatistics(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), record,
                              &repairs);
    EXPECT_TRUE(repairs.empty());
    ASSERT_EQ(record.count, 2);
    for (int seat = 0; seat < 2; ++seat) {
        SCOPED_TRACE(names[seat]);
        // The last seat to finish was seen last: Mech, then Robo.
        const persist::NameStatistics& s = record.names[1 - seat];
        EXPECT_STREQ(s.name, names[seat]);
        EXPECT_EQ(s.computer, 1);
        EXPECT_EQ(s.games, 2u);
        int totals[2], bonus = 0, generals = 0;
        for (int g = 0; g < 2; ++g) {
            totals[g] = game::PlayerTotalOf(sheets[g][seat]);
            EXPECT_EQ(totals[g], played[g].sheets[seat].total);
            bonus += game::UpperTotalsOf(sheets[g][seat]).bonus != 0;
            generals += sheets[g][seat][14] > 0;
        }
        EXPECT_EQ(s.best, std::max(totals[0], totals[1]));
        EXPECT_EQ(s.totalSum, uint32_t(totals[0] + totals[1]));
        EXPECT_EQ(s.recent[0], totals[1]);
        EXPECT_EQ(s.recent[1], totals[0]);
        EXPECT_EQ(s.bonusGames, uint32_t(bonus));
        EXPECT_EQ(s.generalGames, uint32_t(generals));
        for (int f = 0; f < 6; ++f)
            EXPECT_EQ(s.faces[f], played[0].sheets[seat].faces[f] + played[1].sheets[seat].faces[f]);
    }
}

// Erasing the hall of fame keeps the statistics; their own Erase asks first.
TEST_F(TableProgram, StatisticsHaveTheirOwnErase) {
    std::map<int, Box> fame = FormLayout(1300);
    std::map<int, Box> stats = FormLayout(1900);
    persist::StatisticsRecord two{};
    for (int i = 0; i < 2; ++i) {
        persist::NameStatistics& s = two.names[i];
        std::strcpy(s.name, i ? "Bob" : "Ann");
        s.games = 1;
        s.best = s.totalSum = s.recent[0] = uint16_t(200 + i);
        s.faces[2] = 40;
    }
    two.count = 2;
    std::vector<uint8_t> bytes = persist::EncodeStatistics(two);

    Line("seed 5");
    Line("wait 5000");
    Line("tap 120 160");
    Line("wait 2000");
    Tap(menu[1404], 1500);
    Tap(fame[1303], 800);
    Line("tap 78 309");  // YES: the hall of fame is erased
    Line("wait 800");
    Tap(fame[1304], 1500);
    Line("shot kept.png");
    Tap(stats[1904], 800);
    Line("tap 162 309");  // CANCEL
    Line("wait 800");
    Line("shot still.png");
    Tap(stats[1904], 800);
    Line("tap 78 309");  // YES
    Line("wait 800");
    Line("shot erased.png");

    ProgramRun run;
    run.script = script;
    run.userFiles.push_back({"stats", std::string(bytes.begin(), bytes.end())});
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    EXPECT_EQ(run.TraceLines("alert").size(), 3u);
    Picture kept, still, erased;
    ASSERT_TRUE(kept.Load(run.PicturePath("kept.png")));
    ASSERT_TRUE(still.Load(run.PicturePath("still.png")));
    ASSERT_TRUE(erased.Load(run.PicturePath("erased.png")));
    const Box& card = stats[1901];
    EXPECT_TRUE(kept.SameArea(still, card.x, card.y, card.w, card.h));
    EXPECT_FALSE(kept.SameArea(erased, card.x, card.y, card.w, card.h));
    std::string after = ReadFileBytes(run.userDir + "/stats");
    persist::StatisticsRecord left;
    persist::DecodeStatistics(reinterpret_cast<const uint8_t*>(after.data()), after.size(), left);
    EXPECT_EQ(after.size(), persist::StatisticsHeaderSize);
    EXPECT_EQ(left.count, 0);
}

// More than seven names: More shows the next seven, and after the last page the first.
TEST_F(TableProgram, StatisticsListPagesThroughManyNames) {
    std::map<int, Box> fame = FormLayout(1300);
    std::map<int, Box> stats = FormLayout(1900);
    persist::StatisticsRecord many{};
    for (int i = 0; i < 10; ++i) {
        persist::NameStatistics& s = many.names[i];
        std::snprintf(s.name, sizeof s.name, "Name%d", i);
        s.computer = uint8_t(i % 2);
        s.games = uint32_t(i + 1);
        s.best = uint16_t(300 - i);
        s.totalSum = s.best * s.games;
        for (uint32_t r = 0; r < s.games && r < 5; ++r) s.recent[r] = s.best;
    }
    many.count = 10;
    std::vector<uint8_t> bytes = persist::EncodeStatistics(many);

    Line("seed 5");
    Line("wait 5000");
    Line("tap 120 160");
    Line("wait 2000");
    Tap(menu[1404], 1500);
    Tap(fame[1304], 1500);
    Line("shot first.png");
    Tap(stats[1903], 800);
    Line("shot second.png");
    Line("tap 60 139");  // the ninth name: none of the faces counted
    Line("wait 800");
    Line("shot ninth.png");
    Tap(stats[1902], 800);
    Tap(stats[1903], 800);
    Line("shot again.png");

    ProgramRun run;
    run.script = script;
    run.userFiles.push_back({"stats", std::string(bytes.begin(), bytes.end())});
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    Picture first, second, ninth, again;
    ASSERT_TRUE(first.Load(run.PicturePath("first.png")));
    ASSERT_TRUE(second.Load(run.PicturePath("second.png")));
    ASSERT_TRUE(ninth.Load(run.PicturePath("ninth.png")));
    ASSERT_TRUE(again.Load(run.PicturePath("again.png")));
    const Box& card = stats[1901];
    EXPECT_FALSE(first.SameArea(second, card.x, card.y, card.w, card.h));
    EXPECT_FALSE(second.SameArea(ninth, card.x, card.y, card.w, card.h));
    EXPECT_TRUE(first.SameArea(again, 0, 0, 240, 320));
    // Reading the file changed nothing in it: no game was played.
    EXPECT_EQ(ReadFileBytes(run.userDir + "/stats"), std::string(bytes.begin(), bytes.end()));
}

TEST_F(TableProgram, LeavingMidRollAndComingBack) {
    AnnAndBobFirstThrow();
    Tap(table[1002], 400);
    Tap(table[1006], 500);
    Line("shot before_menu.png");
    Tap(table[1027], 1500);
    Line("shot menu_with_continue.png");
    Tap(menu[1401], 2500);
    Line("shot back_at_table.png");
    Line("wait 200");
    Line("shot back_at_table_later.png");
    Tap(table[1007], 2500);
    Line("shot landed_after_return.png");

    ProgramRun run;
    run.StopDiceByHand();
    run.script = script;
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    std::vector<std::string> forms = run.TraceEvents("form");
    EXPECT_EQ(Count(forms, "form 1000 enter"), 2);
    EXPECT_EQ(Count(forms, "form 1400 enter"), 2);

    Picture before, back, later;
    ASSERT_TRUE(before.Load(run.PicturePath("before_menu.png")));
    ASSERT_TRUE(back.Load(run.PicturePath("back_at_table.png")));
    ASSERT_TRUE(later.Load(run.PicturePath("back_at_table_later.png")));
    // The same buttons (Stop in the column, no combination buttons) and the same sheet.
    EXPECT_TRUE(before.SameArea(back, 185, 0, 55, 221));
    EXPECT_TRUE(before.SameArea(back, 0, 0, 120, 296));
    // The kept die stands still in its column; the thrown dice go on spinning.
    const Box& kept = table[1002];
    EXPECT_TRUE(back.SameArea(later, 141, kept.y, kept.w, kept.h));
    const Box& thrown = table[1004];
    EXPECT_FALSE(back.SameArea(later, 127, thrown.y, thrown.w, thrown.h));
    EXPECT_EQ(Count(run.TraceEvents("select"), "select 1007"), 2);
}

TEST_F(TableProgram, RollWithEveryDieKeptAsksForOne) {
    AnnAndBobFirstThrow();
    for (int id = 1001; id <= 1005; ++id) Tap(table[id], 400);
    Line("shot all_kept.png");
    Tap(table[1006], 1500);
    Line("shot select_a_die.png");
    Line("tap 120 309");  // the alert's button
    Line("wait 800");
    Line("shot after_alert.png");
    Tap(table[1003], 400);
    Tap(table[1006], 300);
    Tap(table[1007], 2500);
    Line("shot after_next_stop.png");

    ProgramRun run;
    run.StopDiceByHand();
    run.script = script;
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    std::vector<std::string> events = run.TraceEvents();
    EXPECT_EQ(Count(events, "alert 1100"), 1);
    EXPECT_EQ(Count(events, "select 1007"), 2);
    Picture kept, after, stopped;
    ASSERT_TRUE(kept.Load(run.PicturePath("all_kept.png")));
    ASSERT_TRUE(after.Load(run.PicturePath("after_alert.png")));
    ASSERT_TRUE(stopped.Load(run.PicturePath("after_next_stop.png")));
    // The screen comes back whole but for the sheet arrows, which stay hidden until a Stop.
    const Box& previous = table[1026];
    const Box& next = table[1025];
    EXPECT_TRUE(kept.SameArea(after, 0, 0, 240, 300));
    EXPECT_FALSE(kept.SameArea(after, previous.x, previous.y, previous.w, previous.h));
    EXPECT_FALSE(kept.SameArea(after, next.x, next.y, next.w, next.h));
    EXPECT_TRUE(kept.SameArea(stopped, previous.x, previous.y, previous.w, previous.h));
}

TEST_F(TableProgram, AGameLeftMidRollContinuesAfterARestart) {
    AnnAndBobFirstThrow();
    Tap(table[1002], 400);
    Tap(table[1006], 500);
    Line("shot before_quit.png");

    ProgramRun first;
    first.StopDiceByHand();
    first.script = script;
    ASSERT_TRUE(first.Start());
    ASSERT_EQ(first.exitStatus, 0) << first.errorOutput;

    script.clear();
    ToMenu(6);
    Tap(menu[1401], 2500);
    Line("shot after_restart.png");
    Tap(table[1007], 2500);
    Line("shot landed_after_restart.png");

    ProgramRun second;
    second.script = script;
    second.userFiles.push_back({"prefs", first.File("prefs")});
    second.userFiles.push_back({"prefsUns", first.File("prefsUns")});
    second.StopDiceByHand();
    ASSERT_TRUE(second.Start());
    EXPECT_EQ(second.exitStatus, 0) << second.errorOutput;
    std::vector<std::string> events = second.TraceEvents();
    EXPECT_EQ(Count(events, "form 1000 enter"), 1);
    EXPECT_EQ(Count(events, "select 1007"), 1);

    Picture before, after, landed;
    ASSERT_TRUE(before.Load(first.PicturePath("before_quit.png")));
    ASSERT_TRUE(after.Load(second.PicturePath("after_restart.png")));
    ASSERT_TRUE(landed.Load(second.PicturePath("landed_after_restart.png")));
    EXPECT_TRUE(before.SameArea(after, 185, 0, 55, 221));   // Stop, as it was
    EXPECT_TRUE(before.SameArea(after, 0, 0, 120, 296));    // the same sheet
    EXPECT_FALSE(after.SameArea(landed, 185, 0, 55, 221));  // Roll after the landing
    const Box& kept = table[1002];
    EXPECT_TRUE(before.SameArea(after, 141, kept.y, kept.w, kept.h));  // still kept
}

// A game killed (SIGKILL: no orderly end) just after a score or an undo comes back
// from the menu's Continue as the player left it: the table saves after each.
TEST_F(TableProgram, AKilledGameContinuesWithItsLastScoreOrUndo) {
    struct Case {
        const char* what;
        bool undo;
        int saves;  // the autosave that is the last one before the kill
    };
    const Case cases[] = {{"after a score", false, 1}, {"after an undo", true, 2}};
    for (const Case& c : cases) {
        script.clear();
        AnnAndBobFirstThrow();
        Tap(table[1015], 400);  // sixes
        if (c.undo) Tap(table[1009], 400);
        Line("shot left.png");
        Line("wait 3600000");

        // The same game to the same moment, ended in order: the picture to compare with.
        ProgramRun reference;
        reference.script = script;
        ProgramRun killed;
        killed.script = script;
        killed.killWhenTraced = "autosave done";
        killed.killWhenTracedTimes = c.saves;
        ASSERT_TRUE(reference.Start());
        ASSERT_TRUE(killed.Start());
        ASSERT_EQ(killed.signal, SIGKILL) << c.what << "\n" << killed.errorOutput;
        std::vector<std::string> scores = killed.TraceEvents("score");
        ASSERT_EQ(scores.size(), 1u) << c.what;
        int16_t score = int16_t(std::stoi(scores[0].substr(scores[0].rfind(' ') + 1)));

        persist::SavedGame saved;
        std::string bytes = killed.File("prefsUns");
        persist::DecodeSavedGame(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                 saved);
        EXPECT_EQ(saved.gameInProgress, 1) << c.what;
        EXPECT_EQ(saved.seats[0].scores[5], c.undo ? -1 : score) << c.what;

        script.clear();
        ToMenu(6);
        Tap(menu[1401], 2500);
        Line("shot continued.png");
        ProgramRun again;
        again.script = script;
        again.userFiles = {{"prefs", killed.File("prefs")}, {"prefsUns", bytes}};
        ASSERT_TRUE(again.Start());
        EXPECT_EQ(again.exitStatus, 0) << c.what << "\n" << again.errorOutput;
        Picture left, continued;
        ASSERT_TRUE(left.Load(reference.PicturePath("left.png"))) << c.what;
        ASSERT_TRUE(continued.Load(again.PicturePath("continued.png"))) << c.what;
        EXPECT_TRUE(left.SameArea(continued, 0, 0, 120, 296)) << c.what << ": the same sheet";
        EXPECT_TRUE(left.SameArea(continued, 185, 0, 55, 221)) << c.what << ": the same buttons";
    }
}

// The statistics are written with every autosave: a game killed after its first score
// (no seat has finished, no orderly end) has counted the faces of that throw in "stats".
TEST_F(TableProgram, AKilledGameKeepsTheFacesOfItsThrowsInStats) {
    AnnAndBobFirstThrow();
    Tap(table[1015], 400);  // sixes
    Line("wait 3600000");
    ProgramRun killed;
    killed.StopDiceByHand();
    killed.script = script;
    killed.stopAt = "saved stats";  // killed as soon as the first "stats" is in place
    ASSERT_TRUE(killed.Start());
    ASSERT_EQ(killed.signal, SIGKILL) << killed.errorOutput;
    EXPECT_EQ(killed.TraceEvents("shutdown"), std::vector<std::string>{})
        << "stats was first written by the orderly end, not with the autosave";
    ASSERT_EQ(killed.TraceEvents("score").size(), 1u);
    ASSERT_TRUE(killed.HasFile("stats"));
    const std::string bytes = killed.File("stats");
    persist::StatisticsRecord stats{};
    persist::DecodeStatistics(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), stats,
                              nullptr);
    ASSERT_GE(stats.count, 1);
    const persist::NameStatistics* ann = nullptr;
    for (int i = 0; i < stats.count; ++i)
        if (std::string(stats.names[i].name) == "Ann") ann = &stats.names[i];
    ASSERT_NE(ann, nullptr);
    uint32_t faces = 0;
    for (uint32_t f : ann->faces) faces += f;
    EXPECT_EQ(faces, 5u) << "the five dice of the one throw";
    EXPECT_EQ(ann->games, 0u);
}

}  // namespace
