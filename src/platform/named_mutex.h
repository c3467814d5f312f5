// Named mutex: one holder per name across processes (an flock on a file in the device
// root, or in the player's folder when the device root cannot be used).
#pragma once

namespace platform {

struct NamedMutex;

// Creates and takes the mutex. alreadyExists is set when another process holds
// it; the result is then null. Null also when the lock file cannot be made.
NamedMutex* CreateNamedMutex(const char* name, bool& alreadyExists);

void ReleaseNamedMutex(NamedMutex* mutex);

// The holder's word in its lock file: its process id while it runs, "closing" before it
// once its orderly end has begun (MarkNamedMutexClosing). A CreateNamedMutex that finds
// the mutex held keeps what the holder wrote, for these two.
void MarkNamedMutexClosing(NamedMutex* mutex);
bool NamedMutexHolderClosing();
long NamedMutexHolderPid();  // 0 when unknown

}  // namespace platform
