// What the libFuzzer harnesses share: a private scratch folder for readers that take
// a path, and a headless SDL for readers that make surfaces.
#pragma once

#include <SDL.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

// The folder, made once per process (in memory when /dev/shm is there) and removed
// at exit.
inline char scratchFolder[64];

inline void RemoveScratch() {
    std::system((std::string("rm -rf '") + scratchFolder + "'").c_str());
}

inline std::string Scratch() {
    if (scratchFolder[0] == '\0') {
        std::snprintf(scratchFolder, sizeof scratchFolder, "/dev/shm/quillomar-fuzz-XXXXXX");
        if (mkdtemp(scratchFolder) == nullptr) {
            std::snprintf(scratchFolder, sizeof scratchFolder, "/tmp/quillomar-fuzz-XXXXXX");
            if (mkdtemp(scratchFolder) == nullptr) std::abort();
        }
        std::atexit(RemoveScratch);
    }
    return scratchFolder;
}

// Writes the input as a file of the scratch folder; its path.
inline std::string WriteInput(const char* name, const uint8_t* data, size_t size) {
    std::string path = Scratch() + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
    return path;
}

// A 240 x 320 screen on SDL's dummy driver, for readers that convert to its format.
inline void StartHeadlessScreen() {
    static bool started = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) std::abort();
        if (SDL_SetVideoMode(240, 320, 16, SDL_SWSURFACE) == nullptr) std::abort();
        return true;
    }();
    (void)started;
}

// A failed check ends the run as a fault libFuzzer reports.
inline void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace fuzz
