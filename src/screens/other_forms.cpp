/*
 * Runs the five forms that link the game, each through a handler that is given one event at a time
 * and moves on with runtime::GotoForm. The intro plays on entry and leads to the start screen; a
 * tap or key there leads to the main menu, whose buttons open the other forms. Both animations run
 * inside the handler call, paced by WaitPast, so the handler returns only after the last frame.
 * Only the picture screen keeps state between events: the time it was entered and whether its
 * frames have played.
 */
#include "platform/wave_out.h"
#include "screen/smooth_text.h"
#include "screens/other_forms.h"

#include "audio/sound.h"
#include "game/table_state.h"
#include "platform/trace.h"
#include "runtime/event_queue.h"
#include "runtime/form_stack.h"
#include "runtime/forms.h"
#include "runtime/shell.h"
#include "screen/bitmaps.h"
#include "screen/buttons.h"
#include "screen/draw.h"
#include "screens/tips.h"

namespace screens {

namespace {

// Where the intro's two animations stand: the title card across the middle of the
// white screen, and the die that lands in its socket.
constexpr int16_t IntroTitleX = 8, IntroTitleY = 92;
constexpr int16_t IntroDieX = 96, IntroDieY = 132;
// Whole-number division gives 66, 100 and 125 ms, and WaitPast waits for strictly more, so frames
// are at least 67, 101 and 126 ms apart.
constexpr uint32_t IntroFirstStep = 1000 / 15;
constexpr uint32_t IntroSecondStep = 1000 / 10;
constexpr uint32_t PictureStep = 1000 / 8;
constexpr uint32_t PictureWait = 1000;

// Sleeps until more than `step` ms have passed since `last`: every wait goes through
// Delay so that the virtual clock moves on.
void WaitPast(uint32_t last, uint32_t step) {
    // Unsigned subtraction keeps elapsed right even when the tick counter wraps past zero. With
    // step 66 and 40 ms gone, Delay gets 27, which brings elapsed to 67; the loop tests again in
    // case the wait fell short.
    for (uint32_t elapsed = runtime::Ticks() - last; elapsed <= step;
         elapsed = runtime::Ticks() - last) {
        runtime::Delay(step + 1 - elapsed);
    }
}

// Picture screen state, for one visit of the form.
uint32_t pictureOpened = 0;
// Cleared on each entry and set when the frames start, so they play once a visit.
bool pictureAnimated = false;

// Draws bitmaps 2001 to 2006 at the place of object 1101, so the picture follows the form's
// layout.
void AnimatePicture() {
    runtime::Form* form = runtime::GetActiveForm();
    runtime::Rect area = runtime::GetObjectBoundsById(form, 1101);
    SDL_Rect batch = {area.x, area.y, uint16_t(area.width), uint16_t(area.height)};
    uint32_t last = runtime::Ticks();
    for (int i = 0; i < 6; ++i) {
        WaitPast(last, PictureStep);
        // Taken before the drawing, so that the time spent drawing counts towards the next step
        // instead of adding to it.
        last = runtime::Ticks();
        screen::BeginDrawBatch(batch);
        screen::DrawBitmapById(uint16_t(2001 + i), area.x, area.y);
        platform::TraceLine("frame %d", 2001 + i);
        screen::EndDrawBatch();
    }
}

}  // namespace

// The whole intro plays within the one EvFormEnter call: 25 title frames, seven die frames, a
// second's hold, then the start screen. The menu music waits for EvFormExit, so it does not start
// over the animation.
bool IntroHandler(runtime::Event& event) {
    if (event.kind == runtime::EvFormEnter) {
        // Zero makes the first wait count from the start of the clock: if more than 66 ms have
        // already passed, the first frame is not held back.
        uint32_t last = 0;
        for (int i = 0; i < 25; ++i) {
            WaitPast(last, IntroFirstStep);
            last = runtime::Ticks();
            runtime::Delay(2);
            screen::DrawBitmapById(uint16_t(2058 + i), IntroTitleX, IntroTitleY);
            platform::TraceLine("frame %d", 2058 + i);
        }
        // The last title frame's time carries over, so the first die frame keeps its distance from
        // it.
        for (int j = 0; j < 7; ++j) {
            WaitPast(last, IntroSecondStep);
            runtime::Delay(2);
            last = runtime::Ticks();
            screen::DrawBitmapById(uint16_t(2051 + j), IntroDieX, IntroDieY);
            platform::TraceLine("frame %d", 2051 + j);
        }
        runtime::Delay(1000);
        runtime::GotoForm(StartScreenForm);
    } else if (event.kind == runtime::EvFormExit) {
        audio::PlaySoundEffect(audio::MenuMusic());
    }
    return false;
}

bool StartScreenHandler(runtime::Event& event) {
    if (event.kind == runtime::EvFormEnter) {
        if (platform::SoundDeviceMissing()) {
            // Said on the screen too: a silent game should not look like a broken one.
            const char* notice = "Sound is off: no sound device";
            // Centred across 240 pixels: a notice 180 wide starts at x = 30.
            screen::DrawSmoothText(notice, int16_t((240 - screen::SmoothTextWidth(notice)) / 2), 278, 10, false,
                           screen::Ink{250, 244, 226});
        }
        audio::PlaySound(85);
    } else if (event.kind == runtime::EvPenDown || event.kind == runtime::EvKeyDown) {
        // Any key goes on as a tap does; a tap on the help button is the help's.
        if (event.kind == runtime::EvPenDown && runtime::OnHelpButton(event.x, event.y))
            return false;
        runtime::GotoForm(MainMenuForm);
        return event.kind == runtime::EvKeyDown;
    }
    return false;
}

bool MainMenuHandler(runtime::Event& event) {
    if (event.kind == runtime::EvFormEnter) {
        runtime::ShowFullScreen();
        // Continue is shown on entry only while a game is in progress.
        if (game::GameInProgress != 0) screen::ShowFormButton(1401, false, true);
        return true;
    }
    if (event.kind != runtime::EvControlSelect) return false;
    switch (event.data.control.controlId) {
        case 1401:
            // Continue only means something while a game is in progress.
            if (game::GameInProgress != 0) runtime::GotoForm(1000);
            return false;
        case 1402:
            runtime::GotoForm(1200);
            return false;
        case 1403:
            runtime::GotoForm(1500);
            return false;
        case 1404:
            runtime::GotoForm(1300);
            return false;
        case 1405:
            runtime::GotoForm(PictureScreenForm);
            return false;
        case 1406:
            runtime::GotoForm(HelpMenuForm);
            return true;
        case 1407:
            audio::PlaySound(84);
            // Set before the exit event is posted, so whatever handles that event already finds
            // the request.
            runtime::QuitRequested = true;
            runtime::PostEventKind(runtime::EvFormExit);
            return true;
        default:
            return false;
    }
}

bool PictureScreenHandler(runtime::Event& event) {
    switch (event.kind) {
        case runtime::EvFormEnter:
            pictureOpened = runtime::Ticks();
            pictureAnimated = false;
            break;
        case runtime::EvNone:
            // Idle events drive the start: the frames wait until the form has been open for more
            // than a second.
            if (!pictureAnimated && runtime::Ticks() - pictureOpened > PictureWait) {
                pictureAnimated = true;
                AnimatePicture();
            }
            break;
        case runtime::EvPenDown:
            runtime::GotoForm(MainMenuForm);
            break;
        case runtime::EvKeyDown:
            runtime::GotoForm(MainMenuForm);
            return true;
        default:
            break;
    }
    return false;
}

bool HelpMenuHandler(runtime::Event& event) {
    if (event.kind == runtime::EvFormEnter) {
        runtime::Rect area = runtime::GetObjectBoundsById(runtime::GetActiveForm(), 1805);
        screen::DrawBitmapById(2017, area.x, area.y);
        return true;
    }
    if (event.kind != runtime::EvControlSelect) return false;
    switch (event.data.control.controlId) {
        case 1801:
            runtime::GotoForm(MainMenuForm);
            return false;
        case 1802:
            // The tips run their own form loop, so this call returns once they are closed. 1000
            // picks the rules, 1001 how to play.
            ShowTipsSkinned(1000);
            return true;
        case 1803:
            ShowTipsSkinned(1001);
            return true;
        default:
            return false;
    }
}

}  // namespace screens
