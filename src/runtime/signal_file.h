// The signal file and the error log in the device root, shared with the driver and a second copy.
#pragma once

namespace runtime {

// Creates or truncates "buf" with 10 zero bytes (a second copy of the program tells
// the running one to reset its sound output).
void WriteSignalFile();

// Deletes "buf"; true when it was there. Never allocates after the first call.
bool ConsumeSignalFile();

// Replaces "exiter" with the line "error num <number>"; failures are ignored.
void LogError(int number);

}  // namespace runtime
