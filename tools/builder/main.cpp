// quillomar-builder: writes every data file of the game from the sources in assets/.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "builder.h"

int main(int argc, char** argv) {
    builder::Context ctx;
#ifdef QUILLOMAR_SOURCE_DIR
    ctx.assetsDir = QUILLOMAR_SOURCE_DIR "/assets";
#endif
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--assets" || arg == "--out" || arg == "--only") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--assets")
                ctx.assetsDir = value;
            else if (arg == "--out")
                ctx.outDir = value;
            else
                only = value;
        } else if (arg == "--list") {
            for (const auto& step : builder::RegisteredSteps())
                std::printf("%s\n", step.name.c_str());
            return 0;
        } else {
            std::fprintf(stderr,
                         "usage: quillomar-builder --assets DIR --out DIR [--only STEP-PREFIX]\n"
                         "       quillomar-builder --list\n");
            return 2;
        }
    }
    if (ctx.outDir.empty() || ctx.assetsDir.empty()) {
        builder::Error("both --assets and --out are needed");
        return 2;
    }
    if (only.empty()) return builder::RunAllSteps(ctx) ? 0 : 1;
    std::error_code ec;
    std::filesystem::create_directories(ctx.outDir, ec);
    bool ok = true, ran = false;
    for (const auto& step : builder::RegisteredSteps()) {
        if (step.name.compare(0, only.size(), only) != 0) continue;
        ran = true;
        if (!step.function(ctx)) {
            builder::Error("step %s failed", step.name.c_str());
            ok = false;
        }
    }
    if (!ran) builder::Error("no step starts with %s", only.c_str());
    return ok && ran ? 0 : 1;
}
