// Named mutex: one holder per name across processes (an flock on a file in the device
// root and one in the player's folder, so that copies with other device roots but one
// player's folder still exclude each other).
#pragma once

namespace platform {

struct NamedMutex;

// Creates and takes the mutex. alreadyExists is set when another process holds
// either lock; the result is then null. Null also when neither lock file can be made.
NamedMutex* CreateNamedMutex(const char* name, bool& alreadyExists);

void ReleaseNamedMutex(NamedMutex* mutex);

}  // namespace platform
