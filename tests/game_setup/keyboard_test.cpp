// The on-screen keyboard: which key a point hits, the states, and tracking the pen.
#include "game/keyboard.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/script.h"
#include "runtime/event.h"
#include "runtime/shell.h"
#include "screen/draw.h"
#include "screen/image.h"

namespace game {
namespace {

constexpr int Top = KeyboardY;

TEST(KeyAt, FindsTheKeyUnderAPoint) {
    ResetKeyboard(KeyboardX, KeyboardY);
    struct Case {
        int x, y;  // relative to the keyboard
        int key;
        uint8_t code;
    };
    const Case cases[] = {
        {17, 9, 0, 0x60},  // the shared edge belongs to the left key here
        {18, 9, 1, 0x31},
        {35, 9, 2, 0x32},
        {0, 9, -1, 0},  // the keyboard's own left column
        {9, 0, -1, 0},  // and its top row
        {1, 1, 0, 0x60},
        {230, 9, 13, KeyBackspace},
        {30, 26, 15, 'q'},
        {10, 42, 27, KeyCapsLock},
        {230, 42, 39, KeyEnter},
        {210, 60, 51, KeyEnter},  // the lower part of the L-shaped Enter
        {20, 60, 40, KeyShift},
        {120, 77, 53, ' '},
        {239, 85, 54, KeyAlphabet},
        {239, 86, -1, 0},  // below the keyboard
        {-1, 40, -1, 0},
    };
    for (const Case& c : cases) {
        KeyHit hit = KeyAt(c.x, Top + c.y);
        EXPECT_EQ(hit.key, c.key) << c.x << "," << c.y;
        EXPECT_EQ(hit.code, c.code) << c.x << "," << c.y;
        if (hit.key >= 0) {
            const KeyDefinition& key = KeyTable[hit.key];
            EXPECT_EQ(hit.rect.x, key.left);
            EXPECT_EQ(hit.rect.y, Top + key.top);
            EXPECT_EQ(hit.rect.width, key.right - key.left);
        }
    }
}

TEST(KeyAt, EveryPointLiesInAtMostOneKey) {
    for (int y = 0; y <= KeyboardHeight; ++y) {
        for (int x = 0; x <= KeyboardWidth; ++x) {
            int hits = 0;
            for (const KeyDefinition& key : KeyTable)
                hits += key.left < x && x < key.right && key.top < y && y < key.bottom;
            ASSERT_LE(hits, 1) << x << "," << y;
            if (x == 0 || y == 0) {
                ASSERT_EQ(hits, 0);
            }
        }
    }
}

// Tracking runs on the scripted stylus and the virtual clock, drawing onto a screen
// of its own with the built keyboard pictures.
class KeyTracking : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SDL_Init(SDL_INIT_VIDEO);
        screenSurface = SDL_SetVideoMode(240, 320, 32, SDL_SWSURFACE);
        screen::SetDrawTarget(screenSurface);
        std::snprintf(runtime::DataDir, sizeof runtime::DataDir, "%s/", QUILLOMAR_DATA_DIR);
        image = screen::LoadImage((std::string(QUILLOMAR_DATA_DIR) + "/17").c_str());
    }
    static void TearDownTestSuite() {
        platform::StopScript();
        SDL_Quit();
    }
    void SetUp() override {
        if (image == nullptr) GTEST_SKIP() << "no keyboard picture built";
        ResetKeyboard(KeyboardX, KeyboardY);
    }
    void TearDown() override {
        platform::StopScript();
        SDL_Event event;
        while (SDL_PollEvent(&event) == 1) {
        }
    }

    // The key's centre pixel as it is on the screen now.
    static uint32_t ScreenPixel(int x, int y) { return screen::ReadPixel(screenSurface, x, y); }
    static uint32_t PicturePixel(int x, int y) { return screen::ReadPixel(image, x, y); }
    static uint32_t PictureRgb(int x, int y) {
        Uint8 r, g, b;
        SDL_GetRGB(PicturePixel(x, y), image->format, &r, &g, &b);
        return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    }
    // A pixel of a PNG shot as 0xRRGGBB; 0xFFFFFFFF when it cannot be read.
    static uint32_t ShotPixel(const std::string& path, int x, int y) {
        png_image png = {};
        png.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&png, path.c_str())) return 0xFFFFFFFF;
        png.format = PNG_FORMAT_RGB;
        std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
        if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) return 0xFFFFFFFF;
        const uint8_t* p = &pixels[(size_t(y) * png.width + x) * 3];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }

    // Runs TrackKey over key `key` with the script, sampling the look at `probeMs`.
    bool Track(int key, const std::string& script) {
        platform::StartScriptFromText(script.c_str());
        KeyHit hit = KeyAt(KeyTable[key].left + 2, Top + KeyTable[key].top + 2);
        return TrackKey(&hit.rect, 1, image, KeyboardPictures[0]);
    }

    static SDL_Surface* screenSurface;
    static SDL_Surface* image;
};

SDL_Surface* KeyTracking::screenSurface = nullptr;
SDL_Surface* KeyTracking::image = nullptr;

TEST_F(KeyTracking, ReleaseOnTheKeyCountsAndSlidingOffDoesNot) {
    const int q = 15;
    int cx = (KeyTable[q].left + KeyTable[q].right) / 2;
    int cy = Top + (KeyTable[q].top + KeyTable[q].bottom) / 2;
    char down[64], back[64];
    std::snprintf(down, sizeof down, "down %d %d\n", cx, cy);
    std::snprintf(back, sizeof back, "move %d %d\n", cx, cy);
    struct Case {
        const char* what;
        std::string script;
        bool released;
    };
    const Case cases[] = {
        {"tap", std::string(down) + "wait 40\nup\n", true},
        {"slide off", std::string(down) + "wait 30\nmove 200 100\nwait 30\nup\n", false},
        {"slide back",
         std::string(down) + "wait 30\nmove 200 100\nwait 30\n" + back + "wait 30\nup\n", true},
        {"lifted at once", std::string(down) + "up\n", true},
        {"lifted within one reading", std::string(down) + "wait 5\nup\n", true},
        {"slid off at once", std::string(down) + "move 200 100\nup\n", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Track(q, c.script), c.released) << c.what;
    // After tracking the key shows its normal look again.
    EXPECT_EQ(ScreenPixel(cx, cy), PicturePixel(cx, cy - Top));
}

TEST_F(KeyTracking, PressedLookWhileThePenStaysOnTheKey) {
    const int q = 15;
    int cx = (KeyTable[q].left + KeyTable[q].right) / 2;
    int cy = Top + (KeyTable[q].top + KeyTable[q].bottom) / 2;
    int ky = cy - Top;
    ASSERT_NE(PicturePixel(cx, ky), PicturePixel(cx, ky + 86)) << "pictures look alike";
    // The script takes shots while the pen is on the key and after it moved off.
    std::string pressed = std::string(QUILLOMAR_TEST_OUTPUT) + "/key-pressed.png";
    std::string off = std::string(QUILLOMAR_TEST_OUTPUT) + "/key-off.png";
    std::system((std::string("mkdir -p ") + QUILLOMAR_TEST_OUTPUT).c_str());
    char script[512];
    std::snprintf(script, sizeof script,
                  "down %d %d\nwait 40\nshot %s\nwait 10\nmove 200 100\nwait 30\nshot %s\n"
                  "wait 10\nup\n",
                  cx, cy, pressed.c_str(), off.c_str());
    Track(q, script);
    EXPECT_EQ(ShotPixel(pressed, cx, cy), PictureRgb(cx, ky + 86));  // the pressed picture
    EXPECT_EQ(ShotPixel(off, cx, cy), PictureRgb(cx, ky));           // normal again
    EXPECT_NE(PictureRgb(cx, ky + 86), PictureRgb(cx, ky));
}

// Types a sequence of keys (by their index in the table) as the pen does: a tap on each
// key's centre through KeyboardPenDown; what reaches the text box is the key presses it
// queued.
std::string TapKeys(const std::vector<int>& keys) {
    ResetKeyboard(KeyboardX, KeyboardY);
    std::string typed;
    for (int key : keys) {
        int cx = (KeyTable[key].left + KeyTable[key].right) / 2;
        int cy = Top + (KeyTable[key].top + KeyTable[key].bottom) / 2;
        if (key == 39) cy = Top + KeyTable[key].top + 3;  // Enter: its upper part
        char script[64];
        std::snprintf(script, sizeof script, "down %d %d\nwait 40\nup\n", cx, cy);
        platform::StartScriptFromText(script);
        runtime::Event event{};
        event.kind = runtime::EvPenDown;
        event.x = int16_t(cx);
        event.y = int16_t(cy);
        KeyboardPenDown(event);
        platform::StopScript();
        SDL_Event raw;
        while (SDL_PollEvent(&raw) == 1)
            if (raw.type == SDL_KEYDOWN) typed.push_back(char(raw.key.keysym.unicode));
    }
    return typed;
}

TEST_F(KeyTracking, ShiftCapsLockAndAlphabet) {
    constexpr int Shift = 40, Caps = 27, Alpha = 54, Enter = 39;
    constexpr int A = 28, B = 45, Q = 15, One = 1, Space = 53, Backspace = 13;
    struct Case {
        const char* what;
        std::vector<int> keys;
        std::string typed;
    };
    const Case cases[] = {
        {"plain", {A, B}, "ab"},
        {"shift takes one letter", {Shift, A, B}, "Ab"},
        {"second shift cancels", {Shift, Shift, A}, "a"},
        {"caps lock lasts", {Caps, A, B, Caps, A}, "ABa"},
        {"shift under caps lock", {Caps, Shift, A, B}, "aB"},
        {"shifted digit", {Shift, One, One}, "!1"},
        {"alternate", {Alpha, Q}, "\xE0"},
        {"alternate shifted", {Alpha, Shift, Q, Q}, "\xC0\xE0"},
        {"alternate and back", {Alpha, Q, Alpha, Q}, "\xE0q"},
        {"Enter types nothing", {Enter, A}, "a"},
        {"space and backspace", {Space, Backspace}, " \b"},
    };
    for (const Case& c : cases) EXPECT_EQ(TapKeys(c.keys), c.typed) << c.what;
    EXPECT_EQ(Keyboard.latch, 0);
}

TEST_F(KeyTracking, TypedKeyIsQueuedForTheTextBox) {
    // Alphabet, then the key that types 0xE0 there.
    KeyHit alpha = KeyAt(10, Top + 77);
    ASSERT_EQ(alpha.code, KeyAlphabet);
    PressModifier(KeyAlphabet);
    const int q = 15;
    int cx = KeyTable[q].left + 5, cy = Top + KeyTable[q].top + 5;
    char script[64];
    std::snprintf(script, sizeof script, "down %d %d\nwait 40\nup\n", cx, cy);
    platform::StartScriptFromText(script);
    runtime::Event event{};
    event.kind = runtime::EvPenDown;
    event.x = int16_t(cx);
    event.y = int16_t(cy);
    KeyboardPenDown(event);
    std::vector<std::pair<int, int>> keys;
    SDL_Event raw;
    while (SDL_PollEvent(&raw) == 1)
        if (raw.type == SDL_KEYDOWN) keys.push_back({raw.key.keysym.sym, raw.key.keysym.unicode});
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].first, 0xE0);
    EXPECT_EQ(keys[0].second, 0xE0);
    EXPECT_EQ(Keyboard.alphabet, 1);
}

}  // namespace
}  // namespace game
