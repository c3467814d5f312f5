// The program entry of the game: the shell runs the game's forms.
#include "runtime/shell.h"
#include "screens/application.h"

int main() {
    return runtime::RunApplication(screens::GameApplication());
}
