// The mixer samples of the game and PlaySound, which plays a sample or streams a file.
#include "audio/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <string>

#include "audio/streamer.h"
#include "platform/files.h"
#include "platform/trace.h"
#include "platform/wave_out.h"
#include "runtime/shell.h"

namespace audio {
namespace {

constexpr int MixerChannels = 16;
constexpr int EffectVolume = 65;

// The names live as long as the samples (the class keeps only a pointer).
std::string slotNames[SoundSlots];

}  // namespace

SoundEffect* SoundTable[SoundSlots] = {};

SoundEffect::SoundEffect(const char* name, int32_t loopCount) : fileName(name), loops(loopCount) {
    if (!platform::OpenMixer()) return;
    // The first open of the mixer starts with its default channel count.
    if (Mix_AllocateChannels(-1) < MixerChannels) Mix_AllocateChannels(MixerChannels);
    // Opened without blocking and only when a regular file (a FIFO there waits for ever).
    FILE* file = platform::OpenFile(name, "rb");
    SDL_RWops* stream = file ? SDL_RWFromFP(file, SDL_TRUE) : nullptr;
    if (file && !stream) std::fclose(file);
    chunk = stream ? Mix_LoadWAV_RW(stream, 1) : nullptr;
    // The effect stays silent; said once, at its loading.
    if (!chunk && name)
        std::fprintf(stderr, "quillomar: the sound %s cannot be loaded; it stays silent\n", name);
    if (chunk) Mix_SetReverseStereo(MIX_CHANNEL_POST, 0);
}

SoundEffect::~SoundEffect() {
    Mix_CloseAudio();
}

void InitSounds() {
    Mix_AllocateChannels(MixerChannels);
    for (int i = 0; i < 6; ++i) {
        slotNames[i] = runtime::DataDir + std::to_string(80 + i);
        SoundTable[i] = new SoundEffect(slotNames[i].c_str(), 0);
        SoundTable[i]->channel = i + 1;
    }
    slotNames[8] = runtime::DataDir + std::to_string(90);
    SoundTable[8] = new SoundEffect(slotNames[8].c_str(), 2);
    SoundTable[8]->channel = 7;
}

void PlaySoundEffect(SoundEffect& effect) {
    if (!effect.chunk) return;
    effect.channel = Mix_PlayChannelTimed(effect.channel, effect.chunk, effect.loops, -1);
    Mix_Volume(effect.channel, EffectVolume);
    platform::WaveOutTap::Mark("play %d", effect.channel);
}

void PauseSoundEffect(SoundEffect& effect) {
    // A channel of -1 would pause every channel; a sample that never played has none.
    if (effect.channel < 0) return;
    Mix_Pause(effect.channel);
    platform::WaveOutTap::Mark("pause %d", effect.channel);
}

void PlaySoundEffect(SoundEffect* effect) {
    if (effect) PlaySoundEffect(*effect);
}

void PauseSoundEffect(SoundEffect* effect) {
    if (effect) PauseSoundEffect(*effect);
}

SoundEffect* MenuMusic() {
    return SoundTable[8];
}

void PlaySound(int number) {
    platform::TraceLine("sound %d", number);
    platform::WaveOutTap::Mark("sound %d", number);
    if (number < 86) {
        int slot = number - 80;
        // Only 80..85 name samples; anything else has no slot to play.
        if (slot >= 0 && slot < 6) PlaySoundEffect(SoundTable[slot]);
        return;
    }
    std::string path = runtime::DataFilePath(number);
    if (path.size() < size_t(StreamRequestCapacity)) PostStreamRequest(path.c_str());
}

}  // namespace audio
