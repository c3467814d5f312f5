// Sound effects and music: the mixer samples and the one entry point the screens use.
#pragma once

#include <cstdint>

struct Mix_Chunk;

namespace audio {

// One mixer sample, loaded at start-up and kept for the life of the program.
class SoundEffect {
public:
    // Opens the mixer (counted) and loads the sample; it stays without a chunk when
    // either fails.
    SoundEffect(const char* fileName, int32_t loops);
    // Gives back this sample's share of the open mixer.
    virtual ~SoundEffect();

    SoundEffect(const SoundEffect&) = delete;
    SoundEffect& operator=(const SoundEffect&) = delete;

    const char* fileName = nullptr;  // only while loading
    int32_t loops = 0;
    int32_t channel = 0;
    Mix_Chunk* chunk = nullptr;
};

constexpr int SoundSlots = 9;
// Slots 0..5 hold data files 80..85, slot 8 the menu music (90); 6 and 7 stay empty.
extern SoundEffect* SoundTable[SoundSlots];

// Allocates the mixer channels and loads the seven samples.
void InitSounds();

// Plays sample 80..85, or streams data file 86 and above.
void PlaySound(int number);

void PlaySoundEffect(SoundEffect& effect);
void PauseSoundEffect(SoundEffect& effect);
// Null-safe forms (an empty slot does nothing).
void PlaySoundEffect(SoundEffect* effect);
void PauseSoundEffect(SoundEffect* effect);

// The menu music (slot 8); null before InitSounds.
SoundEffect* MenuMusic();

}  // namespace audio
