// Every screen of the form switch drawn from the built data files (background, skin,
// buttons), written as pictures; and an alert over the main menu, answered.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "platform/display.h"
#include "platform/script.h"
#include "runtime/event_queue.h"
#include "runtime/form_stack.h"
#include "runtime/forms.h"
#include "runtime/resources.h"
#include "runtime/shell.h"
#include "screen/alerts.h"
#include "screen/bitmaps.h"
#include "screen/controls.h"
#include "screen/draw.h"
#include "screen/text.h"
#include "screens/application.h"

namespace {

// Opens, draws and operates the application's forms inside the test process, against the built
// data files and by default on a dummy video driver. The suite set-up opens the display, loads the
// resources and creates the root widget once, and the tests share that state. Each test therefore
// hands CloseForm the form that ActivateForm returned, and those that play a script stop it and
// drop its leftover events. A script is started before the blocking call that it answers. Pictures
// and the trace go to the output directory, and the last test reads the trace back.
std::string OutputPath(const std::string& name);
// One trace per test process (ctest runs this program's tests side by side), removed
// when the process is done with it.
std::string TracePath() {
    return OutputPath("screen-forms-trace-" + std::to_string(getpid()) + ".txt");
}

std::string OutputPath(const std::string& name) {
    const std::string dir = QUILLOMAR_TEST_OUTPUT;
    // The result is ignored because the directory usually exists already. Only the last part of
    // the path is created, so its parent must exist.
    mkdir(dir.c_str(), 0755);
    return dir + "/" + name;
}

class FormPicturesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A driver already set in the environment wins here (last argument 0), while the trace
        // path below is replaced (1). SDL reads its variables when it starts, so they are set
        // before SDL_Init.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("QUILLOMAR_TRACE", TracePath().c_str(), 1);
        // Process ids are reused, so a trace left by an aborted run could have this name.
        remove(TracePath().c_str());
        platform::PrepareDisplayEnvironment();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        SDL_Surface* screen = platform::OpenDisplay(16, false);
        ASSERT_NE(screen, nullptr);
        screen::SetDrawTarget(screen);
        snprintf(runtime::DataDir, sizeof runtime::DataDir, "%s/", QUILLOMAR_DATA_DIR);
        ASSERT_TRUE(runtime::LoadResources()) << "data files missing in " << QUILLOMAR_DATA_DIR;
        screen::RegisterBitmapFont(0, 9001);
        screen::SelectFont(0);
        // The widget kit as the shell sets it up, for the tips view.
        kit::LoadFontFile(runtime::DataFilePath(70).c_str());
        runtime::RootWidget = kit::CreateRootWidget();
        runtime::InstallApplication(screens::GameApplication());
    }
    static void TearDownTestSuite() { remove(TracePath().c_str()); }
    // White as a raw value of the display's own format, because ReadPixel's result is compared
    // with it directly; on a 16 bit surface it is not 0xFFFFFF.
    static uint32_t White() {
        SDL_Surface* s = platform::DisplaySurface();
        return SDL_MapRGB(s->format, 255, 255, 255);
    }
};

TEST_F(FormPicturesTest, EveryScreenOpensWithItsBackgroundAndButtons) {
    for (const runtime::FormEntry& s : screens::GameApplication().forms) {
        SCOPED_TRACE(s.formId);
        runtime::Form* form =
            runtime::OpenForm(s.formId, s.firstButton, s.lastButton, s.firstBitmap, s.lastBitmap);
        ASSERT_NE(form, nullptr);
        runtime::Form* previous = runtime::ActivateForm(form);
        // Only what DrawForm prints is captured, and any output at all counts as a failure. Each
        // capture must be ended before the next form starts another.
        testing::internal::CaptureStderr();
        runtime::DrawForm(s.background);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(errors, "") << "every picture of the screen is in the data";
        platform::PresentUpdates();
        EXPECT_TRUE(platform::SaveScreenShot(
            OutputPath("form-" + std::to_string(s.formId) + ".png").c_str()));

        SDL_Surface* screen = platform::DisplaySurface();
        // An entry with background 0 has none, so its pixel is not checked.
        if (s.background) {
            EXPECT_NE(screen::ReadPixel(screen, 120, 300), White()) << "background";
        }
        runtime::FormLevel* level = runtime::TopFormLevel();
        // Every id of the range that the form has gets its record (the game table's range
        // runs on past its cells to Hint, 1099: ids it lacks have none).
        for (int i = 0; i < level->buttonCount; ++i) {
            // Slots follow the id range in order: with a first button of 1401, slot 2 belongs to
            // 1403.
            const uint16_t id = uint16_t(s.firstButton + i);
            // The id is turned into an index and back; an id the form lacks cannot come back as
            // itself.
            const bool onForm = runtime::GetObjectId(form, runtime::GetObjectIndex(form, id)) == id;
            if (s.formId != 1000) {
                EXPECT_TRUE(onForm) << "button " << id << " is on the form";
            }
            if (onForm) {
                EXPECT_NE(level->buttons[i].record, nullptr) << "button " << id << " has its record";
            }
        }
        runtime::CloseForm(previous);
    }
}

TEST_F(FormPicturesTest, AlertOverTheMenuIsAnsweredAndLeavesNoTrace) {
    runtime::Form* menu = runtime::OpenForm(1400, 1401, 1407, 2128, 2141);
    runtime::Form* previous = runtime::ActivateForm(menu);
    runtime::DrawForm(2018);
    platform::PresentUpdates();
    SDL_Surface* screen = platform::DisplaySurface();
    // Sized by pitch and not by width, since rows may be padded; the comparison at the end covers
    // the same bytes.
    std::vector<uint8_t> before(size_t(screen->pitch) * screen->h);
    memcpy(before.data(), screen->pixels, before.size());
    platform::SaveScreenShot(OutputPath("alert-before.png").c_str());

    const char* message =
        "You are going to erase all records in the hall of fame. Are you sure you want to do this?";
    // Built with the id and message that ShowAlert gets below, to learn where button 9002 lies
    // before the script is written.
    runtime::Form* alert = screen::BuildAlertForm(1200, message, nullptr);
    const runtime::Rect cancel = runtime::GetObjectBoundsById(alert, 9002);
    // The press lands 5 pixels inside the button's corner. Down and up are separate steps so that
    // a picture can be taken while the button is held.
    const std::string script = "wait 200\nshot " + OutputPath("alert-1200.png") + "\ndown " +
                               std::to_string(cancel.x + 5) + " " + std::to_string(cancel.y + 5) +
                               "\nwait 40\nshot " + OutputPath("alert-1200-pressed.png") +
                               "\nup\nwait 40\n";
    platform::StartScriptFromText(script.c_str());
    EXPECT_EQ(screen::ShowAlert(1200, message, " ", " "), 1) << "CANCEL";
    platform::PresentUpdates();
    platform::SaveScreenShot(OutputPath("alert-after.png").c_str());
    // Compares raw bytes, so a single pixel that the alert failed to restore is enough to fail.
    EXPECT_EQ(memcmp(before.data(), screen->pixels, before.size()), 0);
    screen::Skin skin = {};
    screen::GetSkin(&skin);
    for (uint16_t id : skin.ids) EXPECT_EQ(id, 0) << "the menu's skin is back";
    platform::StopScript();
    runtime::CloseForm(previous);
    runtime::DiscardQueuedEvents();
}

TEST_F(FormPicturesTest, HelpButtonOpensTheTipsAndTheFormRunsOn) {
    screen::SetSkin(screen::AlertSkin);  // gives the help button its pictures
    runtime::Form* form = runtime::OpenForm(1500, 1513, 1514, 2146, 2149);
    runtime::Form* previous = runtime::ActivateForm(form);
    runtime::DrawForm(2018);
    // The help button's id comes from the form level that OpenForm put on top, so this must follow
    // OpenForm.
    const runtime::Rect help =
        runtime::GetObjectBoundsById(form, runtime::TopFormLevel()->helpObjectId);
    ASSERT_GT(help.width, 0);
    EXPECT_EQ(help.x + help.width, 240);
    EXPECT_EQ(help.y, 0);
    // Taps the button's middle; half the height is enough for y because the button was just found
    // to start at 0.
    const std::string script = "wait 100\ntap " + std::to_string(help.x + help.width / 2) + " " +
                               std::to_string(help.height / 2) + "\nwait 800\nshot " +
                               OutputPath("tips-over-1500.png") + "\nquit\n";
    platform::StartScriptFromText(script.c_str());
    EXPECT_EQ(runtime::RunForm(nullptr), form->defaultResult) << "ended by the stop, not the tips";
    runtime::CloseForm(previous);
    platform::StopScript();
    runtime::DiscardQueuedEvents();
    // The skin is shared by the suite, and the alert test expects all its ids to be 0.
    screen::SetSkin(screen::Skin{});

    FILE* trace = fopen(TracePath().c_str(), "r");
    ASSERT_NE(trace, nullptr);
    std::string text;
    // The variable is an int so that EOF stays distinct from every byte value.
    for (int c; (c = fgetc(trace)) != EOF;) text += char(c);
    fclose(trace);
    const size_t tipsEnter = text.find("form 5900 enter");
    ASSERT_NE(tipsEnter, std::string::npos) << text;
    // The tips must open after the form was entered and before it is left. A missing enter line
    // gives npos, the largest value, and fails here.
    EXPECT_LT(text.find("form 1500 enter"), tipsEnter);
    EXPECT_GT(text.find("form 1500 exit"), tipsEnter);
}

}  // namespace
