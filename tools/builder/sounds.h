// The game's sounds as scores of notes: how each data file 80..88 and 90 is made, note by
// note, so that a note can also be heard (and measured) on its own.
#pragma once

#include <functional>
#include <vector>

namespace builder {

constexpr int SoundRate = 22050;

// Every note fades in and out over these (a shorter note over a part of its length), with
// a raised-cosine curve, so that no onset or end is a step or a corner.
constexpr double NoteAttackSeconds = 0.005;
constexpr double NoteReleaseSeconds = 0.02;

struct SoundNote {
    int begin = 0;      // first sample in the sound
    int count = 0;      // length in samples
    bool wrap = false;  // what runs past the end comes back in at the start (the looping tune)
    // The signal at t seconds after the onset, called for t in order from 0; it may keep
    // state (filters, noise), and every rendering starts from a fresh copy.
    std::function<double(double)> voice;
};

struct SoundScore {
    int number = 0;      // the data file
    int length = 0;      // samples
    double peak = 0.0;   // the loudest sample of the written sound, full scale 1
    bool wav = true;     // a WAV for the mixer, or raw PCM for the streamer
    std::vector<SoundNote> notes;
};

// The data files made by synthesis, in order: 80..88 and 90.
std::vector<int> SynthesisedSounds();
SoundScore ScoreOf(int number);

// The notes mixed as written, before scaling to the peak.
std::vector<double> MixScore(const SoundScore& score);
// What the score's mix is multiplied by to reach its peak.
double ScoreGain(const SoundScore& score);
// The sound as written (full scale 1, before 16-bit rounding).
std::vector<double> RenderScore(const SoundScore& score);
// One note alone, fades included, times gain (ScoreGain gives its level in the written
// sound): count samples from its onset, never wrapped.
std::vector<double> RenderNote(const SoundNote& note, double gain);

}  // namespace builder
