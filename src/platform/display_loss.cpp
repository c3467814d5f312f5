#include "platform/display_loss.h"

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "platform/script.h"
#include "platform/trace.h"

namespace platform {
namespace {

DisplayLostSave saveOnLoss = nullptr;
bool ending = false;

// Xlib's handler type, int (*)(Display*), without its headers: the display library
// loaded Xlib already; we only ask it for its I/O error handler.
using IoErrorHandler = int (*)(void*);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);

int OnIoError(void*) {
    EndOnDisplayLoss();
}

}  // namespace

void EndOnDisplayLoss() {
    // Xlib expects its handler never to return. A second loss while saving ends at once.
    static DisplayLostSaved saved = DisplayLostSaved::NothingRead;
    if (!ending) {
        ending = true;
        TraceLine("display lost");
        if (saveOnLoss) saved = saveOnLoss();
        TraceLine("display lost saved");
        FinishRecording();
    }
    switch (saved) {
        case DisplayLostSaved::Saved:
            std::fprintf(stderr,
                         "quillomar: the display was lost; the preferences and the game in "
                         "progress were saved\n");
            break;
        case DisplayLostSaved::NothingRead:
            std::fprintf(stderr,
                         "quillomar: the display was lost before the player's files were read; "
                         "nothing was written\n");
            break;
        case DisplayLostSaved::Failed:
            std::fprintf(stderr,
                         "quillomar: the display was lost; the player's files could not all be "
                         "saved\n");
            break;
    }
    std::fflush(nullptr);
    _exit(DisplayLostStatus);
}

void WatchDisplayLoss(DisplayLostSave save) {
    saveOnLoss = save;
    // A write to a connection already gone must come back as an error for Xlib to see,
    // not end the process by signal.
    signal(SIGPIPE, SIG_IGN);
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return;  // not on X
    auto setHandler = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
    if (setHandler) setHandler(OnIoError);
    // The handle stays open: Xlib stays loaded as long as the window does anyway.
}

}  // namespace platform
