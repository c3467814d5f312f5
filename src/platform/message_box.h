// Message box: shown as a line on standard error (the display is not open when it is used).
#pragma once

namespace platform {

// Writes "caption: text" on standard error; returns at once, as if dismissed.
void MessageBox(const char* text, const char* caption);

}  // namespace platform
