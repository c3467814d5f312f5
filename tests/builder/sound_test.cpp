// The synthesised sounds heard by measurement: no note starts or ends with a click, the menu
// tune loops without a seam, and the files hold exactly the scores that are measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sounds.h"

namespace {

constexpr int Rate = builder::SoundRate;
constexpr int Window = Rate * 2 / 1000;  // 2 ms
constexpr int Hop = Window / 4;

// Fourth-order Butterworth high-pass at 6 kHz (two biquads), run from silence.
std::vector<double> HighPass(const std::vector<double>& in) {
    const double cutoff = 6000.0;
    std::vector<double> out = in;
    for (double q : {0.54119610, 1.30656296}) {
        const double w = 2.0 * M_PI * cutoff / Rate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double c = std::cos(w);
        const double a0 = 1 + alpha;
        const double b0 = (1 + c) / 2 / a0, b1 = -(1 + c) / a0, b2 = (1 + c) / 2 / a0;
        const double a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : out) {
            const double x = v;
            const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
    return out;
}

// Energy of the 2 ms window starting at each multiple of Hop.
std::vector<double> WindowEnergies(const std::vector<double>& signal) {
    std::vector<double> energies;
    for (size_t start = 0; start + Window <= signal.size(); start += Hop) {
        double sum = 0;
        for (int i = 0; i < Window; ++i) sum += signal[start + i] * signal[start + i];
        energies.push_back(sum);
    }
    return energies;
}

// The 16-bit rounding noise of a written sound in the band above 6 kHz, over one window:
// what the file holds even where a note has nothing up there.
double RoundingFloor() {
    const double lsb = 1.0 / 32767.0;
    return Window * (lsb * lsb / 12.0) * (Rate / 2.0 - 6000.0) / (Rate / 2.0);
}

double Decibels(double ratio) {
    return 10.0 * std::log10(ratio);
}

struct EdgeRise {
    double onset = 0;  // dB of the loudest onset window over the steady part just after it
    double end = 0;    // dB of the loudest end window over the steady part just before it
};

// A note alone, with silence before and after: the windows that touch its onset or its end
// against the loudest window of its steady part next to that edge (from 4 ms inside, over
// the next 50 ms).
EdgeRise MeasureEdges(const std::vector<double>& note) {
    const int pad = Rate / 100;
    std::vector<double> padded(size_t(pad), 0.0);
    padded.insert(padded.end(), note.begin(), note.end());
    padded.insert(padded.end(), size_t(pad), 0.0);
    const std::vector<double> energy = WindowEnergies(HighPass(padded));
    const int onset = pad, end = pad + int(note.size());
    auto loudest = [&](int from, int to) {  // windows starting in [from, to]
        double top = 0;
        for (size_t w = 0; w < energy.size(); ++w) {
            const int start = int(w) * Hop;
            if (start >= from && start <= to) top = std::max(top, energy[w]);
        }
        return top;
    };
    const int inside = 2 * Window, span = Rate / 20;
    const int steadyFirst = onset + inside, steadyLast = end - inside - Window;
    const double floor = RoundingFloor();
    EdgeRise rise;
    if (steadyLast < steadyFirst) return rise;
    const double onsetSteady =
        std::max(loudest(steadyFirst, std::min(steadyLast, steadyFirst + span)), floor);
    const double endSteady =
        std::max(loudest(std::max(steadyFirst, steadyLast - span), steadyLast), floor);
    rise.onset = Decibels(std::max(loudest(onset - Window, onset + Window), 1e-300) / onsetSteady);
    rise.end = Decibels(std::max(loudest(end - Window, end + Window), 1e-300) / endSteady);
    return rise;
}

TEST(SoundEdges, NoNoteStartsOrEndsWithAClick) {
    for (int number : builder::SynthesisedSounds()) {
        const builder::SoundScore score = builder::ScoreOf(number);
        ASSERT_FALSE(score.notes.empty()) << number;
        const double gain = builder::ScoreGain(score);
        double worstOnset = -1e9, worstEnd = -1e9;
        for (size_t n = 0; n < score.notes.size(); ++n) {
            const EdgeRise rise = MeasureEdges(builder::RenderNote(score.notes[n], gain));
            worstOnset = std::max(worstOnset, rise.onset);
            worstEnd = std::max(worstEnd, rise.end);
            EXPECT_LE(rise.onset, 6.0) << "sound " << number << " note " << n << " starts with a click";
            EXPECT_LE(rise.end, 6.0) << "sound " << number << " note " << n << " ends with a click";
        }
        ::testing::Test::RecordProperty("onset_rise_db_" + std::to_string(number),
                                        std::to_string(worstOnset));
        ::testing::Test::RecordProperty("end_rise_db_" + std::to_string(number),
                                        std::to_string(worstEnd));
    }
}

// The measure itself: a tone switched on and off at once clicks at both edges, the same
// tone with the notes' fades does not.
TEST(SoundEdges, TheMeasureHearsAHardSwitch) {
    std::vector<double> hard(size_t(Rate / 5)), faded(size_t(Rate / 5));
    for (size_t i = 0; i < hard.size(); ++i) {
        const double t = double(i) / Rate;
        hard[i] = 0.3 * std::sin(2 * M_PI * 523.25 * t + 1.0);
        const double in = std::min(1.0, t / builder::NoteAttackSeconds);
        const double out = std::min(1.0, (double(hard.size() - i) / Rate) / builder::NoteReleaseSeconds);
        faded[i] = hard[i] * (0.5 - 0.5 * std::cos(M_PI * in)) * (0.5 - 0.5 * std::cos(M_PI * out));
    }
    EXPECT_GT(MeasureEdges(hard).onset, 6.0);
    EXPECT_GT(MeasureEdges(hard).end, 6.0);
    EXPECT_LE(MeasureEdges(faded).onset, 6.0);
    EXPECT_LE(MeasureEdges(faded).end, 6.0);
}

std::vector<double> ReadWrittenSound(int number, bool wav) {
    std::ifstream in(std::string(QUILLOMAR_DATA_DIR) + "/" + std::to_string(number),
                     std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<double> samples;
    for (size_t i = wav ? 44 : 0; i + 1 < bytes.size(); i += 2)
        samples.push_back(int16_t(bytes[i] | bytes[i + 1] << 8) / 32767.0);
    return samples;
}

// What is measured note by note is what the game plays.
TEST(SoundEdges, DataFilesHoldTheScores) {
    for (int number : builder::SynthesisedSounds()) {
        const builder::SoundScore score = builder::ScoreOf(number);
        const std::vector<double> written = ReadWrittenSound(number, score.wav);
        const std::vector<double> rendered = builder::RenderScore(score);
        ASSERT_EQ(written.size(), rendered.size()) << number;
        double worst = 0;
        for (size_t i = 0; i < written.size(); ++i)
            worst = std::max(worst, std::fabs(written[i] - rendered[i]));
        EXPECT_LE(worst, 1.0 / 32767.0) << number;
    }
}

// The tune played round sounds as the music would going on into its next time through:
// across the loop point the written file equals two runs of the score one after the
// other, every note heard to its end.
TEST(SoundEdges, TheMenuTuneLoopsWithoutASeam) {
    const builder::SoundScore score = builder::ScoreOf(90);
    const std::vector<double> tune = ReadWrittenSound(90, true);
    ASSERT_EQ(tune.size(), size_t(score.length));
    builder::SoundScore twice = score;
    twice.length = 2 * score.length + Rate * 4;
    twice.notes.clear();
    for (int run = 0; run < 2; ++run) {
        for (builder::SoundNote note : score.notes) {
            note.begin += run * score.length;
            note.wrap = false;
            twice.notes.push_back(note);
        }
    }
    const std::vector<double> onward = builder::MixScore(twice);
    const double gain = builder::ScoreGain(score);
    const int side = Rate / 5;
    double worst = 0;
    for (int i = -side; i < side; ++i) {
        const double played = i < 0 ? tune[tune.size() + i] : tune[size_t(i)];
        worst = std::max(worst, std::fabs(played - gain * onward[size_t(score.length + i)]));
    }
    EXPECT_LE(worst, 1.0 / 32767.0) << "the loop point differs from the music going on";
}

}  // namespace

namespace {

struct Level {
    double peak = -200, rms = -200, loudest = -200, heard = -200;
};

double Db(double amplitude) {
    return amplitude > 0 ? 20.0 * std::log10(amplitude) : -200.0;
}

// Full scale is a sample of 32767. The loudest tenth of a second stands for how loud a
// sound seems: the ear sums a short sound's energy over about that long.
Level Measure(int number, const std::vector<double>& s) {
    Level level;
    double top = 0, sum = 0;
    for (double v : s) {
        top = std::max(top, std::fabs(v));
        sum += v * v;
    }
    level.peak = Db(top);
    level.rms = s.empty() ? -200 : Db(std::sqrt(sum / double(s.size())));
    const size_t span = Rate / 10;
    double window = 0, loudest = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        window += s[i] * s[i];
        if (i >= span) window -= s[i - span] * s[i - span];
        loudest = std::max(loudest, window);
    }
    level.loudest = Db(std::sqrt(loudest / double(span)));
    // The mixer plays its samples at channel volume 65 of 128; streamed sounds go out whole.
    const bool mixer = (number >= 80 && number <= 85) || number == 90;
    level.heard = level.loudest + (mixer ? Db(65.0 / 128.0) : 0.0);
    return level;
}

const int Effects[] = {80, 81, 82, 84, 86, 87, 88};
const int StandOut[] = {83, 85};  // the end of a game and the start may be louder

std::map<int, Level> MeasureAll() {
    std::map<int, Level> levels;
    for (int number : builder::SynthesisedSounds()) {
        const builder::SoundScore score = builder::ScoreOf(number);
        levels[number] = Measure(number, ReadWrittenSound(number, score.wav));
    }
    return levels;
}

// As heard: every effect within 3 dB of the others, the two that may stand out no
// quieter than the effects and at most 4 dB above the loudest, the tune 4 dB or more
// under every one of them; nothing written closer than 1 dB to full scale.
TEST(SoundLevels, EffectsSitTogetherAndTheTuneUnderThem) {
    const std::map<int, Level> levels = MeasureAll();
    double quietest = 1e9, loudest = -1e9;
    for (int n : Effects) {
        quietest = std::min(quietest, levels.at(n).heard);
        loudest = std::max(loudest, levels.at(n).heard);
    }
    EXPECT_LE(loudest - quietest, 3.0) << "effects from " << quietest << " to " << loudest;
    for (int n : StandOut) {
        EXPECT_GE(levels.at(n).heard, quietest) << n;
        EXPECT_LE(levels.at(n).heard, loudest + 4.0) << n;
        quietest = std::min(quietest, levels.at(n).heard);
    }
    EXPECT_LE(levels.at(90).heard, quietest - 4.0) << "the tune is not under the effects";
    for (const auto& [n, level] : levels) EXPECT_LE(level.peak, -1.0) << n;
}

// docs/SOUND.md gives the figures of the files as built.
TEST(SoundLevels, TheDocumentedTableIsCurrent) {
    std::ifstream in(QUILLOMAR_SOURCE_DIR "/docs/SOUND.md");
    ASSERT_TRUE(in) << "docs/SOUND.md";
    const std::map<int, Level> levels = MeasureAll();
    std::map<int, bool> seen;
    std::string line;
    while (std::getline(in, line)) {
        // | 80 | what | how played | peak | RMS | loudest 0.1 s | heard |
        if (line.rfind("| ", 0) != 0) continue;
        std::vector<std::string> cells;
        std::istringstream row(line.substr(1));
        std::string cell;
        while (std::getline(row, cell, '|')) cells.push_back(cell);
        if (cells.size() < 7) continue;
        char* end = nullptr;
        const long number = std::strtol(cells[0].c_str(), &end, 10);
        if (end == cells[0].c_str() || !levels.count(int(number))) continue;
        const Level& l = levels.at(int(number));
        const double documented[] = {std::atof(cells[3].c_str()), std::atof(cells[4].c_str()),
                                     std::atof(cells[5].c_str()), std::atof(cells[6].c_str())};
        const double measured[] = {l.peak, l.rms, l.loudest, l.heard};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(documented[i], measured[i], 0.06) << "sound " << number << " column " << i + 4;
        seen[int(number)] = true;
    }
    for (int number : builder::SynthesisedSounds()) EXPECT_TRUE(seen[number]) << number;
    for (const auto& [n, l] : levels) {
        ::testing::Test::RecordProperty("sound_" + std::to_string(n),
                                        std::to_string(l.peak) + " " + std::to_string(l.rms) + " " +
                                            std::to_string(l.loudest) + " " +
                                            std::to_string(l.heard));
        std::printf("| %d | peak %.1f | RMS %.1f | loudest %.1f | heard %.1f |\n", n, l.peak,
                    l.rms, l.loudest, l.heard);
    }
}

}  // namespace
