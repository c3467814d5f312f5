// The game's sounds, made by synthesis: mixer samples 80..85 and 90 as WAV, streamed 86..88 as raw
// PCM.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "builder.h"

namespace {

constexpr int Rate = 22050;
constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 2.0 * Pi;

using Buffer = std::vector<double>;

// A fixed-seed noise source, so that every build writes the same bytes.
struct Noise {
    uint32_t state = 0x2545F491u;
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (state / 4294967295.0) * 2.0 - 1.0;
    }
};

double NoteFrequency(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

int Samples(double seconds) {
    return int(seconds * Rate + 0.5);
}

// Adds a voice into out at time start; when wrap is set, what runs past the end
// comes back in at the start (for music that loops without a seam).
template <typename Voice>
void Add(Buffer& out, double start, double seconds, Voice voice, bool wrap = false) {
    int begin = Samples(start);
    int count = Samples(seconds);
    // Every voice fades over its last 20 ms, so that cutting it off never clicks.
    const int fade = std::min(count, Samples(0.02));
    for (int i = 0; i < count; ++i) {
        size_t at = size_t(begin + i);
        if (at >= out.size()) {
            if (!wrap) break;
            at %= out.size();
        }
        double gain = i >= count - fade ? double(count - i) / fade : 1.0;
        out[at] += gain * voice(double(i) / Rate);
    }
}

double Attack(double t, double attack) {
    return t < attack ? t / attack : 1.0;
}

// A struck bar: fundamental and a fast-fading fourth partial.
auto Marimba(double f, double amp, double decay = 3.5) {
    return [=](double t) {
        return amp * Attack(t, 0.004) *
               (std::sin(TwoPi * f * t) * std::exp(-decay * t) +
                0.25 * std::sin(TwoPi * 4.0 * f * t) * std::exp(-decay * 4.0 * t));
    };
}

// A small bell: frequency modulation with an inharmonic ratio and a fading index.
auto Bell(double f, double amp, double decay = 2.2) {
    return [=](double t) {
        double index = 2.4 * std::exp(-3.0 * t);
        return amp * Attack(t, 0.002) * std::exp(-decay * t) *
               std::sin(TwoPi * f * t + index * std::sin(TwoPi * 3.5 * f * t));
    };
}

// An electric-piano chord tone: 1:1 frequency modulation.
auto Keys(double f, double amp, double length) {
    return [=](double t) {
        double index = 1.3 * std::exp(-2.5 * t);
        double release = t > length ? std::exp(-12.0 * (t - length)) : 1.0;
        return amp * Attack(t, 0.01) * release * std::exp(-0.9 * t) *
               std::sin(TwoPi * f * t + index * std::sin(TwoPi * f * t));
    };
}

// A brass tone: harmonics that brighten during the attack, a little vibrato.
auto Brass(double f, double amp, double length) {
    return [=](double t) {
        double bright = std::min(1.0, t / 0.06);
        double vib = 1.0 + 0.004 * std::sin(TwoPi * 5.5 * t) * std::min(1.0, t / 0.2);
        double sum = 0;
        for (int n = 1; n <= 9; ++n) {
            double weight = std::pow(0.62 + 0.25 * bright, n - 1) / n;
            sum += weight * std::sin(TwoPi * f * n * vib * t);
        }
        double env = Attack(t, 0.03) * (t > length ? std::exp(-14.0 * (t - length)) : 1.0);
        return amp * env * sum;
    };
}

// A soft round bass note.
auto Bass(double f, double amp, double length) {
    return [=](double t) {
        double release = t > length ? std::exp(-20.0 * (t - length)) : 1.0;
        return amp * Attack(t, 0.008) * release * std::exp(-1.2 * t) *
               (std::sin(TwoPi * f * t) + 0.18 * std::sin(TwoPi * 2.0 * f * t));
    };
}

void Normalise(Buffer& b, double peak) {
    double top = 0;
    for (double v : b) top = std::max(top, std::fabs(v));
    if (top <= 0) return;
    for (double& v : b) v *= peak / top;
}

void FadeEdges(Buffer& b, double inSeconds, double outSeconds) {
    int in = Samples(inSeconds), out = Samples(outSeconds);
    for (int i = 0; i < in && i < int(b.size()); ++i) b[i] *= double(i) / in;
    for (int i = 0; i < out && i < int(b.size()); ++i) b[b.size() - 1 - i] *= double(i) / out;
}

std::vector<uint8_t> Pcm(const Buffer& b) {
    std::vector<uint8_t> out;
    out.reserve(b.size() * 2);
    for (double v : b) {
        long s = std::lround(std::max(-1.0, std::min(1.0, v)) * 32767.0);
        builder::PutU16(out, uint32_t(uint16_t(int16_t(s))));
    }
    return out;
}

std::vector<uint8_t> Wav(const Buffer& b) {
    std::vector<uint8_t> data = Pcm(b);
    std::vector<uint8_t> out;
    out.reserve(44 + data.size());
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(t[i]));
    };
    tag("RIFF");
    builder::PutU32(out, uint32_t(36 + data.size()));
    tag("WAVE");
    tag("fmt ");
    builder::PutU32(out, 16);
    builder::PutU16(out, 1);  // PCM
    builder::PutU16(out, 1);  // mono
    builder::PutU32(out, Rate);
    builder::PutU32(out, Rate * 2);
    builder::PutU16(out, 2);
    builder::PutU16(out, 16);
    tag("data");
    builder::PutU32(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// 80: a soft falling "bwomp" for a zero score.
Buffer Miss() {
    Buffer b(Samples(0.62), 0.0);
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / Rate;
        double f = 330.0 * std::pow(0.55, t / 0.5);
        phase += TwoPi * f / Rate;
        double env = Attack(t, 0.02) * std::exp(-4.0 * t);
        b[i] = env * (std::sin(phase) + 0.3 * std::sin(2 * phase) * std::exp(-6 * t));
    }
    Normalise(b, 0.8);
    FadeEdges(b, 0.0, 0.05);
    return b;
}

// 81: a two-note chime (E6 then B6) for a scored combination.
Buffer Chime() {
    Buffer b(Samples(1.1), 0.0);
    Add(b, 0.0, 1.1, Bell(NoteFrequency(88), 0.6));
    Add(b, 0.09, 1.0, Bell(NoteFrequency(95), 0.5));
    Add(b, 0.0, 1.1, Marimba(NoteFrequency(76), 0.35));
    Normalise(b, 0.85);
    FadeEdges(b, 0.0, 0.08);
    return b;
}

// 82: a brass fanfare for General: a triplet pick-up into a held major chord.
Buffer Fanfare() {
    Buffer b(Samples(2.1), 0.0);
    const double beat = 0.13;
    int notes[] = {67, 67, 67, 72};
    double times[] = {0.0, beat, 2 * beat, 3 * beat};
    double lengths[] = {0.09, 0.09, 0.09, 0.3};
    for (int i = 0; i < 4; ++i)
        Add(b, times[i], lengths[i] + 0.3, Brass(NoteFrequency(notes[i]), 0.5, lengths[i]));
    double held = 3 * beat + 0.34;
    for (int n : {72, 76, 79, 84}) Add(b, held, 1.6, Brass(NoteFrequency(n), 0.35, 1.0));
    Add(b, held, 1.6, Bass(NoteFrequency(48), 0.6, 1.0));
    Add(b, held, 1.5, Bell(NoteFrequency(96), 0.2));
    Normalise(b, 0.9);
    FadeEdges(b, 0.0, 0.15);
    return b;
}

// 83: a short cheerful tune for the hall of fame.
Buffer HallTune() {
    const double beat = 0.16;
    Buffer b(Samples(beat * 16 + 1.0), 0.0);
    int melody[] = {72, 76, 79, 84, 83, 79, 81, 84, 86, 84, 79, 76, 77, 79, 84, 84};
    double lengths[] = {1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 0};
    double t = 0;
    for (int i = 0; i < 15; ++i) {
        Add(b, t, 1.2, Marimba(NoteFrequency(melody[i]), 0.55));
        Add(b, t, 1.0, Bell(NoteFrequency(melody[i] + 12), 0.12));
        t += lengths[i] * beat;
    }
    int chords[4][3] = {{60, 64, 67}, {65, 69, 72}, {67, 71, 74}, {60, 64, 67}};
    for (int c = 0; c < 4; ++c) {
        for (int n : chords[c])
            Add(b, c * 4 * beat, 4 * beat + 0.6, Keys(NoteFrequency(n), 0.16, 4 * beat));
        Add(b, c * 4 * beat, 4 * beat + 0.4,
            Bass(NoteFrequency(chords[c][0] - 24), 0.45, 4 * beat));
    }
    Normalise(b, 0.85);
    FadeEdges(b, 0.0, 0.3);
    return b;
}

// 84: goodbye, a gentle falling arpeggio.
Buffer Goodbye() {
    Buffer b(Samples(1.6), 0.0);
    int notes[] = {79, 76, 72, 67};
    for (int i = 0; i < 4; ++i) Add(b, i * 0.17, 1.2, Marimba(NoteFrequency(notes[i]), 0.6, 2.8));
    for (int n : {60, 64, 67}) Add(b, 0.51, 1.0, Keys(NoteFrequency(n), 0.15, 0.6));
    Normalise(b, 0.8);
    FadeEdges(b, 0.0, 0.2);
    return b;
}

// 85: welcome, a bright rising arpeggio with a shimmer on top.
Buffer Welcome() {
    Buffer b(Samples(1.7), 0.0);
    int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        Add(b, i * 0.11, 1.3, Marimba(NoteFrequency(notes[i]), 0.55, 2.5));
        Add(b, i * 0.11, 1.2, Bell(NoteFrequency(notes[i] + 12), 0.18));
    }
    for (int n : {60, 64, 67, 72}) Add(b, 0.33, 1.3, Keys(NoteFrequency(n), 0.14, 0.8));
    Normalise(b, 0.85);
    FadeEdges(b, 0.0, 0.2);
    return b;
}

// 86: a die sliding across the felt: band-limited noise that swells and fades.
Buffer Slide() {
    Buffer b(Samples(0.22), 0.0);
    Noise noise;
    double low = 0, band = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / Rate;
        // A state-variable filter sweeping down gives the rub of felt.
        double f = 2.0 * std::sin(Pi * (1800.0 - 3000.0 * t) / Rate);
        double high = noise.Next() - low - 0.7 * band;
        band += f * high;
        low += f * band;
        double env = std::sin(Pi * std::min(1.0, t / 0.22)) * (1.0 - 0.5 * t / 0.22);
        b[i] = band * env;
    }
    Normalise(b, 0.35);
    return b;
}

// 87: a soft button click.
Buffer Click() {
    Buffer b(Samples(0.035), 0.0);
    Noise noise;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / Rate;
        b[i] = std::exp(-180.0 * t) *
                   (std::sin(TwoPi * 1900.0 * t) + 0.4 * noise.Next() * std::exp(-600 * t)) +
               0.5 * std::exp(-90.0 * t) * std::sin(TwoPi * 620.0 * t);
    }
    Normalise(b, 0.4);
    FadeEdges(b, 0.0, 0.005);
    return b;
}

// 88: one die knocking on the table, exactly 512 samples; the rolling sound is built from it.
Buffer DieClick() {
    Buffer b(512, 0.0);
    Noise noise;
    for (size_t i = 0; i < b.size(); ++i) {
        double t = double(i) / Rate;
        b[i] = std::exp(-150.0 * t) * std::sin(TwoPi * 1150.0 * t) +
               0.6 * std::exp(-260.0 * t) * std::sin(TwoPi * 2870.0 * t) +
               0.5 * noise.Next() * std::exp(-900.0 * t);
    }
    Normalise(b, 0.55);
    FadeEdges(b, 0.0, 0.004);
    return b;
}

// 90: the menu music, 16 bars at 112 beats a minute (about 34 s); it ends on the
// dominant and its tails wrap to the start, so it loops without a seam.
Buffer MenuTune() {
    const double beat = 60.0 / 112.0;
    const int bars = 16;
    Buffer b(Samples(beat * 4 * bars), 0.0);
    // C, Am, F, G; then C, Em, F, G; twice with a varied melody.
    int roots[8] = {48, 45, 41, 43, 48, 40, 41, 43};
    int chords[8][3] = {{60, 64, 67}, {57, 60, 64}, {57, 60, 65}, {59, 62, 67},
                        {60, 64, 67}, {59, 64, 67}, {57, 60, 65}, {59, 62, 67}};
    for (int bar = 0; bar < bars; ++bar) {
        int c = bar % 8;
        double t0 = bar * 4 * beat;
        for (int n : chords[c]) {
            Add(b, t0, 2 * beat + 0.5, Keys(NoteFrequency(n), 0.10, 2 * beat - 0.05), true);
            Add(b, t0 + 2 * beat, 2 * beat + 0.5, Keys(NoteFrequency(n), 0.08, 2 * beat - 0.05),
                true);
        }
        Add(b, t0, beat * 1.5 + 0.3, Bass(NoteFrequency(roots[c]), 0.38, beat * 1.4), true);
        Add(b, t0 + 2 * beat, beat * 1.5 + 0.3, Bass(NoteFrequency(roots[c] + 7), 0.30, beat * 1.4),
            true);
        Add(b, t0 + 3 * beat, beat + 0.3, Bass(NoteFrequency(roots[c] + 12), 0.22, beat * 0.8),
            true);
    }
    // The melody: per bar, notes of (beat offset, length in beats, midi); 0 ends a bar.
    struct Note {
        double at, length;
        int midi;
    };
    const std::vector<std::vector<Note>> phrases = {
        {{0, 1, 76}, {1, 1, 79}, {2, 1.5, 84}, {3.5, 0.5, 83}},
        {{0, 1.5, 81}, {1.5, 0.5, 79}, {2, 2, 76}},
        {{0, 1, 77}, {1, 1, 81}, {2, 1, 84}, {3, 1, 81}},
        {{0, 2, 79}, {2, 1, 74}, {3, 1, 77}},
        {{0, 1, 76}, {1, 0.5, 77}, {1.5, 0.5, 79}, {2, 2, 84}},
        {{0, 1, 83}, {1, 1, 79}, {2, 2, 76}},
        {{0, 1, 77}, {1, 1, 76}, {2, 1, 74}, {3, 1, 72}},
        {{0, 3, 74}, {3, 1, 71}},
        {{0, 0.5, 72}, {0.5, 0.5, 76}, {1, 1, 79}, {2, 1, 84}, {3, 1, 88}},
        {{0, 1.5, 86}, {1.5, 0.5, 84}, {2, 2, 81}},
        {{0, 1, 81}, {1, 1, 84}, {2, 1, 89}, {3, 1, 88}},
        {{0, 2, 86}, {2, 1, 83}, {3, 1, 79}},
        {{0, 1, 84}, {1, 1, 83}, {2, 1, 84}, {3, 1, 88}},
        {{0, 1.5, 86}, {1.5, 0.5, 83}, {2, 2, 79}},
        {{0, 1, 81}, {1, 1, 79}, {2, 1, 77}, {3, 1, 76}},
        {{0, 2, 74}, {2, 1, 79}, {3, 1, 71}},
    };
    for (int bar = 0; bar < bars; ++bar) {
        double t0 = bar * 4 * beat;
        for (const Note& n : phrases[bar]) {
            double f = NoteFrequency(n.midi);
            Add(b, t0 + n.at * beat, n.length * beat + 1.2, Marimba(f, 0.30, 2.4), true);
            Add(b, t0 + n.at * beat, n.length * beat + 1.0, Bell(f, 0.06, 3.0), true);
        }
    }
    // A soft shaker on the off-beats keeps it moving.
    Noise noise;
    for (int step = 0; step < bars * 8; ++step) {
        double amp = step % 2 ? 0.035 : 0.018;
        Add(
            b, step * beat / 2, 0.06,
            [&noise, amp](double t) { return amp * noise.Next() * std::exp(-70.0 * t); }, true);
    }
    Normalise(b, 0.85);
    return b;
}

bool BuildSounds(const builder::Context& ctx) {
    using builder::DataName;
    bool ok = true;
    ok &= builder::WriteBytes(ctx, DataName(80), Wav(Miss()));
    ok &= builder::WriteBytes(ctx, DataName(81), Wav(Chime()));
    ok &= builder::WriteBytes(ctx, DataName(82), Wav(Fanfare()));
    ok &= builder::WriteBytes(ctx, DataName(83), Wav(HallTune()));
    ok &= builder::WriteBytes(ctx, DataName(84), Wav(Goodbye()));
    ok &= builder::WriteBytes(ctx, DataName(85), Wav(Welcome()));
    ok &= builder::WriteBytes(ctx, DataName(86), Pcm(Slide()));
    ok &= builder::WriteBytes(ctx, DataName(87), Pcm(Click()));
    std::vector<uint8_t> dieClick = Pcm(DieClick());
    if (dieClick.size() != 1024) {
        builder::Error("die click is %zu bytes, not 1024", dieClick.size());
        return false;
    }
    ok &= builder::WriteBytes(ctx, DataName(88), dieClick);
    ok &= builder::WriteBytes(ctx, DataName(90), Wav(MenuTune()));
    if (!ok) builder::Error("the sounds could not be written");
    return ok;
}

BUILDER_STEP("60-sounds", BuildSounds);

}  // namespace
