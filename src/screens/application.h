// The game as the shell runs it: the table of forms and the game's own start-up and
// shutdown steps, handed to the shell by the program entry.
#pragma once

#include "runtime/shell.h"

namespace screens {

const runtime::Application& GameApplication();

}  // namespace screens
