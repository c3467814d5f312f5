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

// The holder's word in its lock file: its process id while it runs, "closing" before it
// once its orderly end has begun (MarkNamedMutexClosing). A CreateNamedMutex that finds
// the mutex held keeps what the holder wrote, for these two.
void MarkNamedMutexClosing(NamedMutex* mutex);
bool NamedMutexHolderClosing();
long NamedMutexHolderPid();  // 0 when unknown

}  // namespace platform
