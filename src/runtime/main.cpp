// The program entry of the game.
#include "runtime/shell.h"

int main() {
    return runtime::RunApplication();
}
