// The program entry of the game: the shell runs the game's forms.
#include <malloc.h>

#include "runtime/shell.h"
#include "screens/application.h"

int main() {
    // Pictures and sounds are blocks of 64 KiB and more: given their own mappings, what a
    // closed screen frees goes back to the system instead of staying in the heap (the
    // threshold is fixed: left to move, it grows past the size of the last block freed).
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    return runtime::RunApplication(screens::GameApplication());
}
