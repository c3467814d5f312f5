// The game's sounds, made by synthesis: mixer samples 80..85 and 90 as WAV, streamed 86..88 as raw
// PCM. Each sound is a score of notes; every note fades in and out smoothly, so nothing clicks.
#include "sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "builder.h"

namespace builder {
namespace {

constexpr int Rate = SoundRate;
constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 2.0 * Pi;

// A fixed-seed noise source, so that every build writes the same bytes.
struct Noise {
    uint32_t state = 0x2545F491u;
    explicit Noise(uint32_t seed = 0x2545F491u) : state(seed ? seed : 1u) {}
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (state / 4294967295.0) * 2.0 - 1.0;
    }
};

// A second-order filter section (band-pass or low-pass), run sample by sample.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    static Biquad Make(bool lowPass, double frequency, double q) {
        const double w = 2.0 * 3.14159265358979323846 * frequency / SoundRate;
        const double alpha = std::sin(w) / (2.0 * q), c = std::cos(w), a0 = 1 + alpha;
        Biquad f;
        if (lowPass) {
            f.b0 = (1 - c) / 2 / a0;
            f.b1 = (1 - c) / a0;
            f.b2 = f.b0;
        } else {
            f.b0 = alpha / a0;
            f.b1 = 0;
            f.b2 = -alpha / a0;
        }
        f.a1 = -2 * c / a0;
        f.a2 = (1 - alpha) / a0;
        return f;
    }
    double Run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

double NoteFrequency(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

int Samples(double seconds) {
    return int(seconds * Rate + 0.5);
}

// 0 at the start of a fade, 1 at its end, with no step or corner at either end.
double SmoothRise(double x) {
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    return 0.5 - 0.5 * std::cos(Pi * x);
}

// A voice's own swell (the slow attack of keys and brass), as smooth as the note fades.
double Attack(double t, double attack) {
    return SmoothRise(t / attack);
}

// The fades of a note of count samples at sample i.
double NoteFade(int i, int count) {
    const int attack = std::max(1, std::min(Samples(NoteAttackSeconds), count / 8));
    const int release = std::max(1, std::min(Samples(NoteReleaseSeconds), count / 4));
    return SmoothRise(double(i) / attack) * SmoothRise(double(count - i) / release);
}

struct ScoreBuilder {
    SoundScore score;
    ScoreBuilder(int number, double seconds, double peak, bool wav = true) {
        score.number = number;
        score.length = Samples(seconds);
        score.peak = peak;
        score.wav = wav;
    }
    // A note from start for seconds; without wrap it ends with the sound at the latest, so
    // that its own fade-out is heard rather than cut off.
    void Add(double start, double seconds, std::function<double(double)> voice, bool wrap = false) {
        SoundNote note;
        note.begin = Samples(start);
        note.count = Samples(seconds);
        note.wrap = wrap;
        if (!wrap) note.count = std::min(note.count, score.length - note.begin);
        if (note.count <= 0) return;
        note.voice = std::move(voice);
        score.notes.push_back(std::move(note));
    }
};

// A struck bar: fundamental and a fast-fading fourth partial.
auto Marimba(double f, double amp, double decay = 3.5) {
    return [=](double t) {
        return amp * (std::sin(TwoPi * f * t) * std::exp(-decay * t) +
                      0.25 * std::sin(TwoPi * 4.0 * f * t) * std::exp(-decay * 4.0 * t));
    };
}

// A small bell: frequency modulation with an inharmonic ratio and a fading index.
auto Bell(double f, double amp, double decay = 2.2) {
    return [=](double t) {
        double index = 2.4 * std::exp(-3.0 * t);
        return amp * std::exp(-decay * t) *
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

// 80: a soft falling "bwomp" for a zero score.
SoundScore Miss() {
    ScoreBuilder s(80, 0.62, 0.452);
    s.Add(0.0, 0.62, [phase = 0.0](double t) mutable {
        double f = 330.0 * std::pow(0.55, t / 0.5);
        double v = std::exp(-4.0 * t) * Attack(t, 0.02) *
                   (std::sin(phase) + 0.3 * std::sin(2 * phase) * std::exp(-6 * t));
        phase += TwoPi * f / Rate;
        return v;
    });
    return s.score;
}

// 81: a two-note chime (E6 then B6) for a scored combination.
SoundScore Chime() {
    ScoreBuilder s(81, 1.1, 0.646);
    s.Add(0.0, 1.1, Bell(NoteFrequency(88), 0.6));
    s.Add(0.09, 1.0, Bell(NoteFrequency(95), 0.5));
    s.Add(0.0, 1.1, Marimba(NoteFrequency(76), 0.35));
    return s.score;
}

// 82: a brass fanfare for General: a triplet pick-up into a held major chord.
SoundScore Fanfare() {
    ScoreBuilder s(82, 2.1, 0.661);
    const double beat = 0.13;
    int notes[] = {67, 67, 67, 72};
    double times[] = {0.0, beat, 2 * beat, 3 * beat};
    double lengths[] = {0.09, 0.09, 0.09, 0.3};
    for (int i = 0; i < 4; ++i)
        s.Add(times[i], lengths[i] + 0.3, Brass(NoteFrequency(notes[i]), 0.5, lengths[i]));
    double held = 3 * beat + 0.34;
    for (int n : {72, 76, 79, 84}) s.Add(held, 1.6, Brass(NoteFrequency(n), 0.35, 1.0));
    s.Add(held, 1.6, Bass(NoteFrequency(48), 0.6, 1.0));
    s.Add(held, 1.5, Bell(NoteFrequency(96), 0.2));
    return s.score;
}

// 83: a short cheerful tune for the hall of fame.
SoundScore HallTune() {
    const double beat = 0.16;
    ScoreBuilder s(83, beat * 16 + 1.0, 0.891);
    int melody[] = {72, 76, 79, 84, 83, 79, 81, 84, 86, 84, 79, 76, 77, 79, 84, 84};
    double lengths[] = {1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 0};
    double t = 0;
    for (int i = 0; i < 15; ++i) {
        s.Add(t, 1.2, Marimba(NoteFrequency(melody[i]), 0.55));
        s.Add(t, 1.0, Bell(NoteFrequency(melody[i] + 12), 0.12));
        t += lengths[i] * beat;
    }
    int chords[4][3] = {{60, 64, 67}, {65, 69, 72}, {67, 71, 74}, {60, 64, 67}};
    for (int c = 0; c < 4; ++c) {
        for (int n : chords[c])
            s.Add(c * 4 * beat, 4 * beat + 0.6, Keys(NoteFrequency(n), 0.16, 4 * beat));
        s.Add(c * 4 * beat, 4 * beat + 0.4, Bass(NoteFrequency(chords[c][0] - 24), 0.45, 4 * beat));
    }
    return s.score;
}

// 84: goodbye, a gentle falling arpeggio.
SoundScore Goodbye() {
    ScoreBuilder s(84, 1.6, 0.562);
    int notes[] = {79, 76, 72, 67};
    for (int i = 0; i < 4; ++i) s.Add(i * 0.17, 1.2, Marimba(NoteFrequency(notes[i]), 0.6, 2.8));
    for (int n : {60, 64, 67}) s.Add(0.51, 1.0, Keys(NoteFrequency(n), 0.15, 0.6));
    return s.score;
}

// 85: welcome, a bright rising arpeggio with a shimmer on top.
SoundScore Welcome() {
    ScoreBuilder s(85, 1.7, 0.813);
    int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        s.Add(i * 0.11, 1.3, Marimba(NoteFrequency(notes[i]), 0.55, 2.5));
        s.Add(i * 0.11, 1.2, Bell(NoteFrequency(notes[i] + 12), 0.18));
    }
    for (int n : {60, 64, 67, 72}) s.Add(0.33, 1.3, Keys(NoteFrequency(n), 0.14, 0.8));
    return s.score;
}

// 86: a die sliding across the felt: band-limited noise that swells and fades.
SoundScore Slide() {
    ScoreBuilder s(86, 0.22, 0.412, false);
    s.Add(0.0, 0.22, [noise = Noise(), low = 0.0, band = 0.0](double t) mutable {
        // A state-variable filter sweeping down gives the rub of felt.
        double f = 2.0 * std::sin(Pi * (1800.0 - 3000.0 * t) / Rate);
        double high = noise.Next() - low - 0.7 * band;
        band += f * high;
        low += f * band;
        double env = std::sin(Pi * std::min(1.0, t / 0.22)) * (1.0 - 0.5 * t / 0.22);
        return band * env;
    });
    return s.score;
}

// 87: a soft button click.
SoundScore Click() {
    ScoreBuilder s(87, 0.035, 0.891, false);
    s.Add(0.0, 0.035, [noise = Noise()](double t) mutable {
        return std::exp(-180.0 * t) *
                   (std::sin(TwoPi * 1900.0 * t) + 0.3 * noise.Next()) +
               0.5 * std::exp(-90.0 * t) * std::sin(TwoPi * 620.0 * t);
    });
    return s.score;
}

// 88: one die knocking on the table, exactly 512 samples; the rolling sound is built from it.
SoundScore DieClick() {
    ScoreBuilder s(88, 512.0 / Rate, 0.891, false);
    s.Add(0.0, 512.0 / Rate, [noise = Noise()](double t) mutable {
        return std::exp(-110.0 * t) * std::sin(TwoPi * 1150.0 * t) +
               0.6 * std::exp(-260.0 * t) * std::sin(TwoPi * 2870.0 * t) +
               0.35 * noise.Next() * std::exp(-160.0 * t);
    });
    return s.score;
}

// 90: the menu music, 16 bars at 112 beats a minute (about 34 s); it ends on the
// dominant and its tails wrap to the start, so it loops without a seam.
SoundScore MenuTune() {
    const double beat = 60.0 / 112.0;
    const int bars = 16;
    ScoreBuilder s(90, beat * 4 * bars, 0.32);
    // C, Am, F, G; then C, Em, F, G; twice with a varied melody.
    int roots[8] = {48, 45, 41, 43, 48, 40, 41, 43};
    int chords[8][3] = {{60, 64, 67}, {57, 60, 64}, {57, 60, 65}, {59, 62, 67},
                        {60, 64, 67}, {59, 64, 67}, {57, 60, 65}, {59, 62, 67}};
    for (int bar = 0; bar < bars; ++bar) {
        int c = bar % 8;
        double t0 = bar * 4 * beat;
        for (int n : chords[c]) {
            s.Add(t0, 2 * beat + 0.5, Keys(NoteFrequency(n), 0.10, 2 * beat - 0.05), true);
            s.Add(t0 + 2 * beat, 2 * beat + 0.5, Keys(NoteFrequency(n), 0.08, 2 * beat - 0.05),
                  true);
        }
        s.Add(t0, beat * 1.5 + 0.3, Bass(NoteFrequency(roots[c]), 0.38, beat * 1.4), true);
        s.Add(t0 + 2 * beat, beat * 1.5 + 0.3, Bass(NoteFrequency(roots[c] + 7), 0.30, beat * 1.4),
              true);
        s.Add(t0 + 3 * beat, beat + 0.3, Bass(NoteFrequency(roots[c] + 12), 0.22, beat * 0.8),
              true);
    }
    // The melody: per bar, notes of (beat offset, length in beats, midi).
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
            s.Add(t0 + n.at * beat, n.length * beat + 1.2, Marimba(f, 0.30, 2.4), true);
            s.Add(t0 + n.at * beat, n.length * beat + 1.0, Bell(f, 0.06, 3.0), true);
        }
    }
    // A soft shaker on the off-beats keeps it moving: noise filtered to a brush around
    // 3 kHz that keeps out of the top of the band, each hit with its own fixed seed.
    for (int step = 0; step < bars * 8; ++step) {
        double amp = step % 2 ? 0.05 : 0.025;
        s.Add(
            step * beat / 2, 0.08,
            [amp, noise = Noise(0x9E3779B9u * uint32_t(step + 1)),
             band = Biquad::Make(false, 3000.0, 0.9),
             top = Biquad::Make(true, 4000.0, 0.7071)](double t) mutable {
                return amp * top.Run(band.Run(noise.Next())) * std::exp(-45.0 * t);
            },
            true);
    }
    return s.score;
}

std::vector<uint8_t> Pcm(const std::vector<double>& b) {
    std::vector<uint8_t> out;
    out.reserve(b.size() * 2);
    for (double v : b) {
        long s = std::lround(std::max(-1.0, std::min(1.0, v)) * 32767.0);
        PutU16(out, uint32_t(uint16_t(int16_t(s))));
    }
    return out;
}

std::vector<uint8_t> Wav(const std::vector<double>& b) {
    std::vector<uint8_t> data = Pcm(b);
    std::vector<uint8_t> out;
    out.reserve(44 + data.size());
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(t[i]));
    };
    tag("RIFF");
    PutU32(out, uint32_t(36 + data.size()));
    tag("WAVE");
    tag("fmt ");
    PutU32(out, 16);
    PutU16(out, 1);  // PCM
    PutU16(out, 1);  // mono
    PutU32(out, Rate);
    PutU32(out, Rate * 2);
    PutU16(out, 2);
    PutU16(out, 16);
    tag("data");
    PutU32(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

bool BuildSounds(const Context& ctx) {
    bool ok = true;
    for (int number : SynthesisedSounds()) {
        const SoundScore score = ScoreOf(number);
        const std::vector<double> sound = RenderScore(score);
        std::vector<uint8_t> bytes = score.wav ? Wav(sound) : Pcm(sound);
        if (number == 88 && bytes.size() != 1024) {
            Error("die click is %zu bytes, not 1024", bytes.size());
            return false;
        }
        ok &= WriteBytes(ctx, DataName(number), bytes);
    }
    if (!ok) Error("the sounds could not be written");
    return ok;
}

BUILDER_STEP("60-sounds", BuildSounds);

}  // namespace

std::vector<int> SynthesisedSounds() {
    return {80, 81, 82, 83, 84, 85, 86, 87, 88, 90};
}

SoundScore ScoreOf(int number) {
    switch (number) {
        case 80: return Miss();
        case 81: return Chime();
        case 82: return Fanfare();
        case 83: return HallTune();
        case 84: return Goodbye();
        case 85: return Welcome();
        case 86: return Slide();
        case 87: return Click();
        case 88: return DieClick();
        case 90: return MenuTune();
        default: return SoundScore{};
    }
}

std::vector<double> MixScore(const SoundScore& score) {
    std::vector<double> out(size_t(std::max(score.length, 0)), 0.0);
    if (out.empty()) return out;
    for (const SoundNote& note : score.notes) {
        auto voice = note.voice;
        for (int i = 0; i < note.count; ++i) {
            size_t at = size_t(note.begin + i);
            if (at >= out.size()) {
                if (!note.wrap) break;
                at %= out.size();
            }
            out[at] += NoteFade(i, note.count) * voice(double(i) / Rate);
        }
    }
    return out;
}

double ScoreGain(const SoundScore& score) {
    double top = 0;
    for (double v : MixScore(score)) top = std::max(top, std::fabs(v));
    return top > 0 ? score.peak / top : 0.0;
}

std::vector<double> RenderScore(const SoundScore& score) {
    std::vector<double> out = MixScore(score);
    double top = 0;
    for (double v : out) top = std::max(top, std::fabs(v));
    if (top > 0) {
        for (double& v : out) v *= score.peak / top;
    }
    return out;
}

std::vector<double> RenderNote(const SoundNote& note, double gain) {
    std::vector<double> out(size_t(std::max(note.count, 0)), 0.0);
    auto voice = note.voice;
    for (int i = 0; i < note.count; ++i)
        out[size_t(i)] = gain * NoteFade(i, note.count) * voice(double(i) / Rate);
    return out;
}

}  // namespace builder
