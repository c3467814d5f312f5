// Without a sound device the game plays silently, says so once on stderr and on its
// start screen, and the sound library's own complaints stay off stderr.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace {

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(SoundOff, SaidOnceAndThePlayGoesOn) {
    ProgramRun run;
    run.Prepare();
    // ALSA with an empty configuration knows no device on any machine, and would say so
    // in eight lines at each of the game's opens of the mixer.
    const std::string config = run.folder + "/alsa.conf";
    if (FILE* f = std::fopen(config.c_str(), "w")) std::fclose(f);
    run.environment = {{"SDL_AUDIODRIVER", "alsa"}, {"ALSA_CONFIG_PATH", config}};
    run.script = "seed 7\nwait 4500\ntap 120 200\nwait 1500\ntap 120 102\nwait 1500\n";
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    EXPECT_EQ(Count(run.errorOutput, "no sound device"), 1u) << run.errorOutput;
    EXPECT_EQ(Count(run.errorOutput, "\n"), 1u) << run.errorOutput;
    const std::vector<std::string> forms = run.TraceEvents("form");
    EXPECT_NE(std::find(forms.begin(), forms.end(), "form 1200 enter"), forms.end());
}

}  // namespace
