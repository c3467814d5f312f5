// The program entry of the game: the shell runs the game's forms. The command line takes
// only --help and --version; anything else is refused before a window opens.
#include <malloc.h>

#include <cstdio>
#include <cstring>

#include "runtime/shell.h"
#include "screens/application.h"

namespace {

constexpr const char* Usage =
    "Usage: quillomar [--help | --version]\n"
    "A dice game for one to four players, people or the computer.\n"
    "Played with the mouse or the keys; F1 opens the help of each screen.\n"
    "Saved games, preferences and settings live in $XDG_DATA_HOME/quillomar.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (std::strcmp(argv[1], "--version") == 0) {
            std::printf("quillomar %s\n", QUILLOMAR_VERSION);
            return 0;
        }
        std::fprintf(stderr, "quillomar: unknown option '%s'\n%s", argv[1], Usage);
        return 2;
    }
    // Pictures and sounds are blocks of 64 KiB and more: given their own mappings, what a
    // closed screen frees goes back to the system instead of staying in the heap (the
    // threshold is fixed: left to move, it grows past the size of the last block freed).
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    return runtime::RunApplication(screens::GameApplication());
}
