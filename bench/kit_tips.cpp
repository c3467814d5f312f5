// Laying out and drawing the longest help text in the tips view.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/fonts.h"
#include "kit/kit.h"
#include "kit/rich_text.h"
#include "screens/tips.h"

namespace {

// The static initialiser runs once and its result, good or bad, serves every benchmark here. The
// data directory's own font is tried first, then a system font under the default name.
bool Ready() {
    static bool ok = [] {
        std::string dir = QUILLOMAR_DATA_DIR;
        if (kit::LoadFontFile((dir + "/70").c_str())) return true;
        // Static so that the bytes handed over by pointer stay in place after the lambda returns.
        // A file that cannot be opened leaves it empty, which counts as not ready.
        static std::vector<uint8_t> font;
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        font.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return !font.empty() && kit::RegisterFont(kit::DefaultFontName, font.data(), font.size());
    }();
    return ok;
}

// Longest means most bytes as read, not tallest when laid out. Files that fail to read are passed
// over; if none can be read the result is empty and the callers skip.
std::vector<char> LongestTip() {
    std::string dir = QUILLOMAR_DATA_DIR;
    std::vector<char> best;
    for (int n = 21; n <= 25; ++n) {
        std::vector<char> text;
        if (screens::ReadTipsFile((dir + "/" + std::to_string(n)).c_str(), &text) &&
            text.size() > best.size()) {
            best = text;
        }
    }
    return best;
}

void BM_LayOutLongestTip(benchmark::State& state) {
    std::vector<char> text = LongestTip();
    if (!Ready() || text.empty()) {
        state.SkipWithError("no font or no help texts in the data directory");
        return;
    }
    kit::RichText view(kit::CreateRootWidget(), 10, 30, 200, 260);
    for (auto _ : state) {
        // Loaded anew each time, so the height is asked of a fresh document and not of one already
        // measured.
        view.LoadRtf(text.data(), text.size());
        benchmark::DoNotOptimize(view.GetDocumentHeight(view.Width()));
    }
}
BENCHMARK(BM_LayOutLongestTip);

// A scroll step: the first draw renders the laid-out page, later ones only blit from it.
void BM_DrawLongestTipScrolling(benchmark::State& state) {
    std::vector<char> text = LongestTip();
    if (!Ready() || text.empty()) {
        state.SkipWithError("no font or no help texts in the data directory");
        return;
    }
    SDL_Surface* screen =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 240, 320, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    kit::RichText view(kit::CreateRootWidget(), 10, 30, 200, 260);
    view.SetBackgroundColour(kit::Colour{255, 255, 255, 255});
    // Loaded once, outside the loop, so that the draws share one laid-out page.
    view.LoadRtf(text.data(), text.size());
    // The scroll range: what does not fit in the view, plus 20. It is zero or less for a short
    // text, which then stays at offset 0.
    int extent = view.GetDocumentHeight(view.Width()) - view.Height() + 20;
    int step = 0;
    for (auto _ : state) {
        // Walks 41 offsets and jumps back to the top. An extent of 1000 gives steps of 25: 0, 25,
        // up to 1000, then 0 again. An extent under 40 gives a step of 0.
        view.SetOffset(extent > 0 ? (step++ % 41) * (extent / 40) : 0);
        view.Draw(screen, 10, 30);
    }
    SDL_FreeSurface(screen);
}
BENCHMARK(BM_DrawLongestTipScrolling);

// Loading a new text and drawing its first page: what opening the viewer costs.
void BM_OpenAndDrawLongestTip(benchmark::State& state) {
    std::vector<char> text = LongestTip();
    if (!Ready() || text.empty()) {
        state.SkipWithError("no font or no help texts in the data directory");
        return;
    }
    SDL_Surface* screen =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 240, 320, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    kit::RichText view(kit::CreateRootWidget(), 10, 30, 200, 260);
    view.SetBackgroundColour(kit::Colour{255, 255, 255, 255});
    for (auto _ : state) {
        // Loading inside the loop makes each draw the first one for its text, so rendering the
        // page is paid every time, unlike in the scrolling benchmark.
        view.LoadRtf(text.data(), text.size());
        view.Draw(screen, 10, 30);
    }
    SDL_FreeSurface(screen);
}
BENCHMARK(BM_OpenAndDrawLongestTip);

}  // namespace

BENCHMARK_MAIN();
