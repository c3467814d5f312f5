// The tips viewer run over a screen with widgets: what it shows, and what it leaves behind.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "kit/kit.h"
#include "kit/rich_text.h"
#include "kit/scroll_bar.h"
#include "kit/text_box.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "runtime/event_queue.h"
#include "runtime/forms.h"
#include "runtime/resources.h"
#include "runtime/shell.h"
#include "screen/controls.h"
#include "screen/draw.h"
#include "screens/tips.h"

namespace {

// The display, fonts and resources are set up once for the whole suite and shared by its tests. If
// that does not succeed, ready_ stays false and each test is skipped in SetUp.
class Viewer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        platform::UseVirtualClock(true);
        SDL_Init(SDL_INIT_VIDEO);
        runtime::ScreenSurface = platform::OpenDisplay(0, false);
        if (runtime::ScreenSurface == nullptr) return;
        screen::SetDrawTarget(runtime::ScreenSurface);
        // The data directory has to be in place before the font path is built and the resources
        // are loaded, since file paths start from it.
        std::snprintf(runtime::DataDir, runtime::DataDirSize, "%s/", QUILLOMAR_DATA_DIR);
        kit::LoadFontFile(runtime::DataFilePath(70).c_str());
        runtime::RootWidget = kit::CreateRootWidget();
        ready_ = runtime::LoadResources();
    }
    void SetUp() override {
        if (!ready_) GTEST_SKIP() << "no display or no data files";
    }
    // Runs the viewer and closes it at once: the exit is waiting in the queue.
    static void RunViewer(uint16_t helpId, bool skinned) {
        runtime::FlushEvents();
        // Posted after the flush, which would otherwise throw it away and leave the viewer waiting
        // for an exit. The flush at the end keeps leftover events out of the next run.
        runtime::PostEventKind(runtime::EvFormExit);
        if (skinned) {
            screens::ShowTipsSkinned(helpId);
        } else {
            screens::ShowTips(helpId);
        }
        runtime::FlushEvents();
    }
    // Takes a copy of the surface, row padding included, so that a picture from before the viewer
    // can be compared with the one after it.
    static std::vector<uint8_t> Pixels() {
        SDL_Surface* s = runtime::ScreenSurface;
        const uint8_t* p = static_cast<const uint8_t*>(s->pixels);
        return std::vector<uint8_t>(p, p + s->pitch * s->h);
    }
    static inline bool ready_ = false;
};

// Measures the text in a separate widget without a parent, which gives a height to hold against
// the viewer's own. Both must be laid out at the same width, since line breaks decide the height.
int HeightOf(int fileNumber) {
    std::vector<char> text;
    screens::ReadTipsFile(runtime::DataFilePath(fileNumber).c_str(), &text);
    kit::RichText probe(nullptr, 0, 0, 200, 260);
    probe.LoadRtf(text.data(), text.size());
    return probe.GetDocumentHeight(200);
}

TEST_F(Viewer, RestoresScreenWidgetsFocusAndSkin) {
    kit::Widget* root = kit::GetRootWidget();
    // The root is shared by the suite, so whatever earlier tests left under it is hidden to keep
    // it out of the pictures.
    for (kit::Widget* child : root->Children()) child->Hide();
    kit::TextBox first(root, 48, 91, 122, 17);
    kit::TextBox second(root, 48, 120, 122, 17);
    kit::TextBox hidden(root, 48, 149, 122, 17);
    hidden.Hide();
    // Code page 1251 bytes, the form in which the text box keeps Cyrillic letters.
    first.SetText("\xC1\xEE\xF0\xE8\xF1");
    second.TakeFocus();

    // something to come back to: stripes and the boxes drawn over them
    SDL_Surface* s = runtime::ScreenSurface;
    // Bands of 4 rows in every 8, with the green part following y, so neighbouring bands differ
    // and a part restored at the wrong height would show.
    for (int y = 0; y < 320; y += 8) {
        SDL_Rect r{0, static_cast<Sint16>(y), 240, 4};
        SDL_FillRect(s, &r, SDL_MapRGB(s->format, 200, static_cast<Uint8>(y), 40));
    }
    // The boxes must be painted before the picture is taken, or the comparison would not cover
    // them.
    kit::InvalidateAll();
    kit::RedrawTree(s, true);
    std::vector<uint8_t> before = Pixels();
    // Both skins are zeroed before they are filled, so the byte comparison is not upset by bytes
    // that the call leaves unset.
    screen::Skin skinBefore{};
    screen::GetSkin(&skinBefore);
    runtime::Form* below = runtime::InitForm(1800);
    ASSERT_NE(below, nullptr);
    runtime::SetActiveForm(below);

    RunViewer(1000, true);

    EXPECT_EQ(Pixels(), before);  // pixel for pixel
    EXPECT_TRUE(first.IsVisible());
    EXPECT_TRUE(second.IsVisible());
    EXPECT_FALSE(hidden.IsVisible());  // it was hidden before and stays so
    EXPECT_TRUE(second.HasFocus());
    ASSERT_NE(screens::TipsView(), nullptr);
    EXPECT_FALSE(screens::TipsView()->IsVisible());
    EXPECT_FALSE(screens::TipsScrollBar()->IsVisible());
    screen::Skin skinAfter{};
    screen::GetSkin(&skinAfter);
    EXPECT_EQ(std::memcmp(&skinBefore, &skinAfter, sizeof skinBefore), 0);
    EXPECT_EQ(runtime::GetActiveForm(), below);
    // The active form and the focus are global. The focus in particular still points to a box that
    // is destroyed when this test returns.
    runtime::ClearActiveForm();
    kit::SetFocus(nullptr);
}

TEST_F(Viewer, EachOpeningLoadsItsTextFromTheTop) {
    kit::Widget* root = kit::GetRootWidget();
    for (kit::Widget* child : root->Children()) child->Hide();
    const struct {
        uint16_t helpId;
        int file;
    } cases[] = {{1000, 25}, {1001, 24}, {1200, 26}, {1300, 22},
                 {1400, 21}, {1500, 71}, {1600, 23}};
    for (const auto& c : cases) {
        RunViewer(c.helpId, false);
        kit::RichText* view = screens::TipsView();
        // The widgets outlive the closed viewer and keep their text, which is why the height can
        // be measured after the run.
        EXPECT_EQ(view->GetDocumentHeight(view->Width()), HeightOf(c.file)) << c.helpId;
        // scroll to the end; the next opening must start at the top again
        screens::TipsScrollBar()->SetValue(40);
    }
    // The loop leaves the bar scrolled away from the top, so a position of 0 here must come from
    // this opening.
    RunViewer(1000, false);
    EXPECT_EQ(screens::TipsScrollBar()->GetValue(), 0);
    EXPECT_EQ(screens::TipsView()->GetOffset(), 0.0);
}

TEST_F(Viewer, MissingTextShowsAnEmptyView) {
    // an install directory without the text (pictures already loaded stay loaded)
    char kept[runtime::DataDirSize];
    std::memcpy(kept, runtime::DataDir, sizeof kept);
    std::snprintf(runtime::DataDir, runtime::DataDirSize, "%s/", ::testing::TempDir().c_str());
    std::remove(runtime::DataFilePath(21).c_str());
    RunViewer(1300, false);
    // Put back before the checks, so that the tests that follow find the real data directory
    // whatever this one finds.
    std::memcpy(runtime::DataDir, kept, sizeof kept);
    EXPECT_EQ(screens::TipsView()->GetDocumentHeight(200), 0);
    EXPECT_FALSE(screens::TipsView()->IsVisible());
}

}  // namespace
