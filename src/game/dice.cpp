/*
 * Holds one shared set of animated dice: the face of each, the frame it is turning through and the
 * screen pixels saved from under it. LoadDice has to come first; until then the calls that read,
 * turn or draw a die report an error and give a default or do nothing. A throw goes through
 * StartRolling, repeated SpinDice calls and then StopRolling, which draws random faces, builds and
 * starts a matching sound, and blocks until the dice rest. SetDieValue places a face without a
 * throw, leaving the drawing to a later DrawDie.
 */
#include "game/dice.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "audio/sound.h"
#include "platform/files.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "runtime/event_queue.h"
#include "runtime/forms.h"
#include "runtime/shell.h"
#include "screen/draw.h"
#include "screen/image.h"

namespace game {

// Indexed by face - 1: face 1 rests on frame 16, face 2 on frame 24 and face 6 on frame 0.
const int16_t DieFaceFrames[6] = {16, 24, 4, 12, 8, 0};

namespace {

// The DiceCount arrays run in parallel, indexed by die position. While a die spins, its frame
// moves on but its value stays that of the last throw until a landing draws a new one.
struct DicesLibrary {
    bool loaded = false;
    int16_t count = 0;
    uint16_t firstFrame = 0;
    uint16_t lastFrame = 0;
    screen::FrameRect frameRects[DieFrameCount] = {};
    SDL_Surface* strip = nullptr;
    uint16_t objectIds[DiceCount] = {};
    int16_t frame[DiceCount] = {};
    uint8_t rolling[DiceCount] = {};
    uint8_t forward[DiceCount] = {};
    int16_t faceFrames[6] = {};
    uint8_t value[DiceCount] = {};
    // Kept apart from the surface pointer because the surface outlives each save: the flag says
    // whether its pixels are current.
    uint8_t backgroundSaved[DiceCount] = {};
    SDL_Surface* background[DiceCount] = {};
    uint32_t lastStep[DiceCount] = {};
    uint32_t frameDelay = 0;
};

DicesLibrary dices;
uint8_t soundBuffer[RollSoundBufferBytes];

constexpr int16_t TurnFrames = DieFrameCount;  // lastFrame - firstFrame + 1

bool Loaded() {
    runtime::ReportErrorIf(!dices.loaded, "Dices Library Not Loaded!");
    return dices.loaded;
}

bool ValidPosition(int16_t position) {
    bool ok = position >= 0 && position < dices.count;
    runtime::ReportErrorIf(!ok, "Invalid dice num");
    return ok;
}

// Index of a die object, or -1 for an id outside the set.
int DieIndexOf(uint16_t objectId) {
    // Works because LoadDice gives out consecutive ids. The subtraction is done in int, so an id
    // two below the first gives -2 and is rejected rather than wrapping to a large index.
    int i = int(objectId) - int(dices.objectIds[0]);
    bool ok = i >= 0 && i < dices.count;
    runtime::ReportErrorIf(!ok, "Invalid Dice Num");
    return ok ? i : -1;
}

// Without an active form it returns false and leaves bounds untouched, so callers must not use
// them then.
bool DieBounds(uint16_t objectId, runtime::Rect& bounds) {
    runtime::Form* form = runtime::GetActiveForm();
    if (!form) return false;
    bounds = runtime::GetObjectBoundsById(form, objectId);
    return true;
}

}  // namespace

void LoadDice(uint16_t firstObjectId, uint16_t lastObjectId, uint16_t firstBitmapId,
              uint16_t lastBitmapId, const int16_t faceFrames[6], uint32_t frameDelay) {
    runtime::ReportErrorIf(firstObjectId >= lastObjectId, "Invalid dices count");
    runtime::ReportErrorIf(firstBitmapId >= lastBitmapId, "Invalid bitmaps count");
    dices.loaded = true;
    // The count is fixed, whatever span the object ids cover.
    dices.count = DiceCount;
    dices.firstFrame = 0;
    dices.lastFrame = DieFrameCount - 1;

    // Loaded once and reused by later calls; if it came back null, the next call tries again.
    if (!dices.strip) dices.strip = screen::LoadImage(runtime::DataFilePath(7).c_str());
    // Cleared first so that entries the read does not fill have zero size, which the surface
    // creation below skips.
    std::memset(dices.frameRects, 0, sizeof dices.frameRects);
    screen::ReadFrameTable(runtime::DataFilePath(6).c_str(), dices.frameRects, DieFrameCount);

    for (int i = 0; i < DiceCount; ++i) {
        dices.objectIds[i] = static_cast<uint16_t>(firstObjectId + i);
        // A placeholder: every die gets a real frame from SetDieValue before it is drawn.
        dices.frame[i] = static_cast<int16_t>(firstBitmapId + i);
        dices.rolling[i] = 0;
        // Odd positions turn forward and even ones backward, so neighbouring dice spin in opposite
        // directions.
        dices.forward[i] = (i % 2 == 1) ? 1 : 0;
        dices.value[i] = 1;
        dices.backgroundSaved[i] = 0;
        dices.lastStep[i] = 0;
        if (!dices.background[i] && dices.frameRects[i].w > 0 && dices.frameRects[i].h > 0) {
            dices.background[i] =
                screen::CreateSurface(dices.frameRects[i].w, dices.frameRects[i].h);
        }
    }
    std::memcpy(dices.faceFrames, faceFrames, sizeof dices.faceFrames);
    dices.frameDelay = frameDelay;
}

void SetFrameDelay(uint32_t ms) {
    dices.frameDelay = ms;
}

uint32_t GetFrameDelay() {
    return dices.frameDelay;
}

// The fallback is 1 rather than 0, so a caller that uses the result as a face still gets one in
// 1..6.
uint8_t GetDieValue(int16_t position) {
    if (!Loaded() || !ValidPosition(position)) return 1;
    return dices.value[position];
}

// Value and frame change together, so the picture agrees with the score. It also ends any spin,
// and a face outside 1..6 leaves the die as it was.
void SetDieValue(int16_t position, uint8_t face) {
    if (!Loaded() || !ValidPosition(position)) return;
    bool ok = face >= 1 && face <= 6;
    runtime::ReportErrorIf(!ok, "Invalid dice value");
    if (!ok) return;
    dices.value[position] = face;
    dices.frame[position] = static_cast<int16_t>(dices.firstFrame + dices.faceFrames[face - 1]);
    dices.rolling[position] = 0;
}

bool IsDieRolling(int16_t position) {
    if (!Loaded() || !ValidPosition(position)) return false;
    return dices.rolling[position] != 0;
}

int16_t GetDieFrame(int16_t position) {
    if (!Loaded() || !ValidPosition(position)) return 0;
    return dices.frame[position];
}

void StartRolling(int16_t firstPosition, int16_t lastPosition) {
    if (!Loaded()) return;
    runtime::ReportErrorIf(lastPosition < firstPosition,
                           "First Dice Num is bigger then the Last Dice Num");
    bool inSet = firstPosition >= 0 && lastPosition < dices.count;
    runtime::ReportErrorIf(!inSet, "Invalid Dices Nums");
    if (!inSet) return;
    // Only marks the dice; frames move when AdvanceDie is called. A reversed range inside the set
    // runs this loop zero times, so no die starts.
    for (int16_t i = firstPosition; i <= lastPosition; ++i) dices.rolling[i] = 1;
}

void SpinDice() {
    if (!Loaded()) return;
    for (int16_t i = 0; i < dices.count; ++i) AdvanceDie(i, false);
}

void AdvanceDie(int16_t position, bool force) {
    if (!Loaded() || !ValidPosition(position)) return;
    if (!dices.rolling[position]) return;
    uint32_t now = runtime::Ticks();
    // Unsigned subtraction keeps the elapsed time right when the tick counter wraps. A forced step
    // skips this wait because StopRolling does its own timing.
    if (!force && now - dices.lastStep[position] <= dices.frameDelay) return;
    dices.lastStep[position] = now;
    int16_t& frame = dices.frame[position];
    if (dices.forward[position]) {
        frame = static_cast<int16_t>(frame + 1 > dices.lastFrame ? dices.firstFrame : frame + 1);
    } else {
        // The sum is done in int, so frame 0 - 1 is -1, which is below firstFrame and wraps to
        // lastFrame.
        frame = static_cast<int16_t>(frame - 1 < dices.firstFrame ? dices.lastFrame : frame - 1);
    }
    DrawDieFrame(dices.objectIds[position], frame);
}

// The face each spinning die lands on, drawn by chance in the order of the dice.
int16_t LandingFrame(int i) {
    // The value is stored as soon as a landing begins, so GetDieValue already gives the new face
    // while the die is still turning towards it.
    dices.value[i] = static_cast<uint8_t>(platform::Random() % 6 + 1);
    return static_cast<int16_t>(dices.firstFrame + dices.faceFrames[dices.value[i] - 1]);
}

// Lands the spinning dice without turning them or making a sound. Resting dice are passed over:
// they keep their face and use up no random number.
void StopRollingAtOnce() {
    if (!Loaded()) return;
    for (int16_t i = 0; i < dices.count; ++i) {
        if (!dices.rolling[i]) continue;
        dices.frame[i] = LandingFrame(i);
        dices.rolling[i] = 0;
        DrawDieFrame(dices.objectIds[i], dices.frame[i]);
    }
}

void StopRolling() {
    if (!Loaded()) return;
    int16_t steps[DiceCount] = {};
    int16_t longest = 0;
    for (int i = 0; i < dices.count; ++i) {
        if (!dices.rolling[i]) continue;
        int16_t target = LandingFrame(i);
        steps[i] = FramesToTarget(dices.frame[i], target, dices.forward[i] != 0);
        // Every landing runs at least a third of a turn, so a die never just stops.
        if (steps[i] <= 2 * TurnFrames / 6) steps[i] = static_cast<int16_t>(steps[i] + TurnFrames);
        if (steps[i] > longest) longest = steps[i];
    }
    // The sound is built for the die that turns longest, and has to be written before
    // PlayRollSound asks for it by number.
    MakeRollSound(longest);
    PlayRollSound();

    bool anyLeft = true;
    while (anyLeft) {
        anyLeft = false;
        runtime::Delay(2);
        if (platform::WaitWatchSays()) {
            // The waits were cut short (a hurried turn): the dice land now.
            StopRollingAtOnce();
            break;
        }
        for (int16_t i = 0; i < dices.count; ++i) {
            if (!dices.rolling[i]) continue;
            // The flag is cleared on the pass after the last step, not with it, since AdvanceDie
            // ignores a die that is not rolling. The loop ends on the first pass that finds no die
            // with steps left.
            if (steps[i] == 0) {
                dices.rolling[i] = 0;
                continue;
            }
            anyLeft = true;
            if (runtime::Ticks() - dices.lastStep[i] > StepDelay(steps[i])) {
                AdvanceDie(i, true);
                --steps[i];
            }
        }
    }
}

void DrawDieFrame(uint16_t objectId, int16_t frame) {
    if (!Loaded()) return;
    bool frameOk = frame >= int(dices.firstFrame) && frame <= int(dices.lastFrame);
    runtime::ReportErrorIf(!frameOk, "Invalid Dice Bitmap");
    runtime::Rect bounds{};
    if (!DieBounds(objectId, bounds)) return;
    int i = DieIndexOf(objectId);
    if (i < 0 || !frameOk) return;
    // Saved on the first draw only: on later draws the die itself is on the screen and would be
    // copied into its own background. EraseDieAt or ForgetDiceBackgrounds makes the next draw save
    // afresh.
    if (!dices.backgroundSaved[i] && dices.background[i]) {
        screen::CopyFromTarget(dices.background[i], bounds.x, bounds.y,
                               static_cast<uint16_t>(bounds.width),
                               static_cast<uint16_t>(bounds.height));
        dices.backgroundSaved[i] = 1;
    }
    if (dices.strip) {
        screen::BlitFrame(dices.frameRects[frame - dices.firstFrame], bounds.x, bounds.y,
                          dices.strip);
    }
}

void EraseDieAt(uint16_t objectId) {
    if (!Loaded()) return;
    int i = DieIndexOf(objectId);
    // With nothing saved there is nothing to put back, so a second erase in a row leaves the
    // screen alone.
    if (i < 0 || !dices.backgroundSaved[i]) return;
    dices.backgroundSaved[i] = 0;
    runtime::Rect bounds{};
    if (!DieBounds(objectId, bounds) || !dices.background[i]) return;
    screen::BlitSized(dices.background[i], bounds.x, bounds.y, dices.frameRects[0].w,
                      dices.frameRects[0].h);
}

void DrawDie(int16_t position) {
    if (!Loaded() || !ValidPosition(position)) return;
    DrawDieFrame(dices.objectIds[position], dices.frame[position]);
}

void EraseDie(int16_t position) {
    if (!Loaded() || !ValidPosition(position)) return;
    EraseDieAt(dices.objectIds[position]);
}

void DrawAllDice() {
    if (!Loaded()) return;
    for (int16_t i = 0; i < dices.count; ++i) DrawDie(i);
}

// For when the screen beneath has been redrawn: the old pixels are dropped without being put back,
// and the surfaces are kept for reuse.
void ForgetDiceBackgrounds() {
    for (int i = 0; i < DiceCount; ++i) dices.backgroundSaved[i] = 0;
}

uint32_t StepDelay(int16_t stepsLeft) {
    if (stepsLeft <= 0) return 0;
    // With 5 steps left the delay grows by 10 ms, with 3 by 30 ms and with 1 by 50 ms.
    if (stepsLeft > 5) return dices.frameDelay;
    // The last five frames of a landing slow down by a further 10 ms each.
    return dices.frameDelay + static_cast<uint32_t>(6 - stepsLeft) * (1000 / 100);
}

// Counts steps in the die's own direction, going round the end of the strip when needed. From
// frame 20 to frame 4 is 16 steps backward, but TurnFrames - 16 forward.
int16_t FramesToTarget(int16_t current, int16_t target, bool forward) {
    if (current == target) return 0;
    if (forward) {
        return static_cast<int16_t>(target > current ? target - current
                                                     : TurnFrames - current + target);
    }
    return static_cast<int16_t>(target < current ? current - target
                                                 : TurnFrames + current - target);
}

void MakeRollSound(int16_t steps) {
    uint8_t click[DieClickBytes] = {};
    if (FILE* in = platform::OpenFile(runtime::DataFilePath(DieClickFile).c_str(), "rb")) {
        size_t got = std::fread(click, 1, sizeof click, in);
        (void)got;  // a short click file leaves silence behind it
        std::fclose(in);
    }
    std::memset(soundBuffer, 0, sizeof soundBuffer);

    // 132 bytes of sound per millisecond of step delay: one click every third step.
    uint32_t offset = 0;
    // Counts down as the landing does, so the clicks spread out as the dice slow. For 10 steps n
    // is taken at 9, 6, 3 and 0, and at n = 3 the extra 30 ms widen the gap by 30 * 132 = 3960
    // bytes.
    for (int n = steps - 1; n >= 0; --n) {
        if (n % 3 != 0) continue;
        offset += StepDelay(static_cast<int16_t>(n)) * 132;
        if (offset % 2 == 1) offset -= 1;
        if (offset + DieClickBytes > sizeof soundBuffer) {
            // Pulled back so that offset + DieClickBytes, the length written below, is exactly the
            // buffer size. No further click is copied.
            offset = sizeof soundBuffer - DieClickBytes;
            break;
        }
        std::memcpy(soundBuffer + offset, click, DieClickBytes);
        if (!platform::WaitWatchSays()) runtime::Delay(10);
    }

    // Written beside and renamed over, so a sound still being streamed keeps its file;
    // made afresh at every landing, it needs no sync.
    std::string path = runtime::DataFilePath(RollSoundNumber);
    platform::WriteFileAtomically(path.c_str(), soundBuffer, offset + DieClickBytes, false);
}

void PlayRollSound() {
    audio::PlaySound(RollSoundNumber);
}

}  // namespace game
