// Named mutex: one holder per name across processes (an flock on a file in the device
// root, or in the player's folder when the device root cannot be used).
#pragma once

namespace platform {

struct NamedMutex;

// Creates and takes the mutex. alreadyExists is set when another process holds
// it; the result is then null. Null also when the lock file cannot be made.
NamedMutex* CreateNamedMutex(const char* name, bool& alreadyExists);

void ReleaseNamedMutex(NamedMutex* mutex);

}  // namespace platform
