// What the leak checker of a sanitizer build is told to leave alone. Linked into
// every program of such a build (the link names the function).
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLOMAR_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUILLOMAR_ADDRESS_SANITIZER 1
#endif

#ifdef QUILLOMAR_ADDRESS_SANITIZER
extern "C" const char* __lsan_default_suppressions() {
    // Only libraries outside this project, each for its own reason:
    return
        // SDL 2 (under the SDL 1.2 compatibility layer) keeps a few small blocks of its
        // own (hints and video bookkeeping) past SDL_Quit; they are not ours to free.
        "leak:libSDL2\n"
        // libdbus, which SDL 2 reaches on an X display (the screen saver and input
        // method services of the session bus), keeps its connection's blocks to the end
        // of the process by design; about 1 KB whenever DISPLAY is set.
        "leak:libdbus-1\n"
        // libpulse, which SDL 2's PulseAudio driver uses when the sound goes to a sound
        // server, keeps one block of its own (88 bytes, from pa_xmalloc) after the
        // connection is closed.
        "leak:libpulse\n";
}

// A clean run keeps its standard error clean: no table of the suppressions used.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif
