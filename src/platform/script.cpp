/*
 * Turns script text into timed actions and feeds them to SDL's queue as synthetic events; the
 * other way round, it writes input out as lines of the same language. Parse fills the one Script,
 * Begin starts its time on the virtual clock, and each ScriptPollEvent first carries out what is
 * due and then hands out queued events. ScriptMark tells synthetic mouse and key events from a
 * window's own, which are dropped meanwhile. The recorder shares the key table and the mark with
 * the player, but needs no running script.
 */
#include "platform/script.h"

#include "platform/input.h"

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/display_loss.h"
#include "platform/display.h"
#include "platform/files.h"

namespace platform {
namespace {

// Synthetic input carries this in its `which` byte; real input from a window is
// dropped while a script runs, so a stray mouse cannot change a scripted run.
constexpr Uint8 ScriptMark = 0x5C;

enum class ActionType { Down, Move, Up, KeyDown, KeyUp, Shot, Quit };

// One step of a script. The pen types use x and y, the key types sym, unicode and mod, and Shot
// uses file.
struct Action {
    uint32_t at;  // ms after the script started
    ActionType type;
    // With x and y both negative, Down and Up happen at the pen's last place; the "up" verb stores
    // -1, -1 for this.
    int16_t x;
    int16_t y;
    SDLKey sym;
    uint16_t unicode;
    std::string file;
    SDLMod mod = KMOD_NONE;
};

// Begin and StopScript replace this record whole, so nothing of an earlier script carries over
// into the next.
struct Script {
    bool running = false;
    bool quitAtEnd = false;
    // Keeps the closing quit from being queued again on each later poll.
    bool endQuitSent = false;
    std::vector<Action> actions;
    // Index of the first action not yet carried out; it moves on only when Apply succeeds.
    size_t next = 0;
    uint32_t start = 0;
    uint32_t end = 0;  // the script's own length: a closing "wait" counts too
    std::string folder;
    bool hasSeed = false;
    uint32_t seed = 0;
    // The pen's place and state after the last event that was queued, not the last one the program
    // has taken.
    int16_t x = 0;
    int16_t y = 0;
    bool down = false;
    bool losesDisplay = false;  // "lose display": the display goes away at displayLostAt
    uint32_t displayLostAt = 0;
    bool terminates = false;  // "terminate": SIGTERM comes at terminateAt
    uint32_t terminateAt = 0;
};

Script script;

// A null file means that nothing is being recorded.
struct Recording {
    FILE* file = nullptr;
    // Clock reading at the last timed line; the next "wait" is counted from it.
    uint32_t last = 0;
    // The last pen position written out, against which a release is compared.
    int16_t x = -1;
    int16_t y = -1;
};

Recording recording;

struct NamedKey {
    const char* name;
    SDLKey sym;
    uint16_t unicode;
    SDLMod mod;
};

// Shift+Tab before Tab: a recording names the first that matches.
constexpr NamedKey NamedKeys[] = {
    {"up", SDLK_UP, 0, KMOD_NONE},
    {"down", SDLK_DOWN, 0, KMOD_NONE},
    {"left", SDLK_LEFT, 0, KMOD_NONE},
    {"right", SDLK_RIGHT, 0, KMOD_NONE},
    {"return", SDLK_RETURN, 13, KMOD_NONE},
    {"backspace", SDLK_BACKSPACE, 8, KMOD_NONE},
    {"escape", SDLK_ESCAPE, 27, KMOD_NONE},
    {"space", SDLK_SPACE, ' ', KMOD_NONE},
    {"shift+tab", SDLK_TAB, 9, KMOD_LSHIFT},
    {"tab", SDLK_TAB, 9, KMOD_NONE},
    {"f1", SDLK_F1, 0, KMOD_NONE},
    {"delete", SDLK_DELETE, 127, KMOD_NONE},
    {"home", SDLK_HOME, 0, KMOD_NONE},
    {"end", SDLK_END, 0, KMOD_NONE},
};

// Decodes one UTF-8 character at text[pos]; advances pos. Bad bytes give U+FFFD.
uint32_t NextCharacter(const std::string& text, size_t& pos) {
    // Needs pos < text.size(). The lead byte gives the top bits and each following byte six more:
    // C3 A9 starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
    unsigned char c = static_cast<unsigned char>(text[pos++]);
    int extra = 0;
    uint32_t value = c;
    if (c >= 0xF0) {
        extra = 3;
        value = c & 0x07;
    } else if (c >= 0xE0) {
        extra = 2;
        value = c & 0x0F;
    } else if (c >= 0xC0) {
        extra = 1;
        value = c & 0x1F;
    } else if (c >= 0x80) {
        // A continuation byte with no lead. It is already passed, so a caller's loop moves on.
        return 0xFFFD;
    }
    for (int i = 0; i < extra; ++i) {
        if (pos >= text.size()) return 0xFFFD;
        unsigned char next = static_cast<unsigned char>(text[pos]);
        // The byte that does not fit is left unread and starts the next character.
        if ((next & 0xC0) != 0x80) return 0xFFFD;
        value = (value << 6) | (next & 0x3F);
        ++pos;
    }
    return value;
}

// Press and release fall at the same time, in this order. The release keeps the character too,
// because Apply takes the shift state of a capital from it.
void AddKey(std::vector<Action>& actions, uint32_t at, SDLKey sym, uint16_t unicode,
            SDLMod mod = KMOD_NONE) {
    actions.push_back({at, ActionType::KeyDown, 0, 0, sym, unicode, {}, mod});
    actions.push_back({at, ActionType::KeyUp, 0, 0, sym, unicode, {}, mod});
}

// SDL names letter keys by their small letters, so 'Q' becomes key 'q' with character 'Q'.
// Characters outside ASCII have no key of their own here and go as SDLK_UNKNOWN.
void AddCharacter(std::vector<Action>& actions, uint32_t at, uint32_t character) {
    SDLKey sym = SDLK_UNKNOWN;
    if (character < 128) {
        char c = static_cast<char>(character);
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        sym = static_cast<SDLKey>(c);
    }
    // The event's character field has 16 bits, so anything above U+FFFF goes as U+FFFD.
    AddKey(actions, at, sym, static_cast<uint16_t>(character > 0xFFFF ? 0xFFFD : character));
}

// Taking off '\r' lets scripts with CRLF line ends parse; getline has already removed the '\n'.
std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return {};
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// The whole word must be a number: "12x" and values too large for a long fail, and out then keeps
// its value.
bool ParseNumber(const std::string& word, long& out) {
    if (word.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old error would make a good
    // number fail.
    errno = 0;
    long value = std::strtol(word.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = value;
    return true;
}

void Parse(const char* text, Script& into) {
    std::istringstream lines(text ? text : "");
    std::string line;
    uint32_t at = 0;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        std::string body = Trim(line);
        if (body.empty() || body[0] == '#') continue;
        size_t space = body.find_first_of(" \t");
        std::string verb = body.substr(0, space);
        // rest keeps blanks after the first separator, so "type" can begin with a space; the other
        // verbs use the trimmed args.
        std::string rest = space == std::string::npos ? std::string() : body.substr(space + 1);
        std::string args = Trim(rest);
        std::istringstream words(args);
        std::string w1, w2;
        words >> w1 >> w2;
        long a = 0;
        long b = 0;
        bool ok = true;
        if (verb == "wait") {
            ok = ParseNumber(w1, a) && a >= 0;
            if (ok) at += static_cast<uint32_t>(a);
        } else if (verb == "down" || verb == "move" || verb == "tap") {
            ok = ParseNumber(w1, a) && ParseNumber(w2, b);
            if (ok) {
                auto x = static_cast<int16_t>(a);
                auto y = static_cast<int16_t>(b);
                if (verb == "move") {
                    into.actions.push_back({at, ActionType::Move, x, y, SDLK_UNKNOWN, 0, {}});
                } else {
                    into.actions.push_back({at, ActionType::Down, x, y, SDLK_UNKNOWN, 0, {}});
                    if (verb == "tap") {
                        // The time stays moved on, so the next line starts at the release, not at
                        // the press.
                        at += 30;
                        into.actions.push_back({at, ActionType::Up, x, y, SDLK_UNKNOWN, 0, {}});
                    }
                }
            }
        } else if (verb == "up") {
            into.actions.push_back({at, ActionType::Up, -1, -1, SDLK_UNKNOWN, 0, {}});
        } else if (verb == "key") {
            ok = false;
            for (const NamedKey& key : NamedKeys) {
                if (args == key.name) {
                    AddKey(into.actions, at, key.sym, key.unicode, key.mod);
                    ok = true;
                }
            }
            // Anything else must be exactly one character: "key a" uses up all of args, while "key
            // ab" stops at 1 of 2 and is not understood.
            if (!ok && !args.empty()) {
                size_t pos = 0;
                uint32_t character = NextCharacter(args, pos);
                if (pos == args.size()) {
                    AddCharacter(into.actions, at, character);
                    ok = true;
                }
            }
        } else if (verb == "type") {
            size_t pos = 0;
            bool first = true;
            while (pos < rest.size()) {
                if (!first) at += 30;
                first = false;
                AddCharacter(into.actions, at, NextCharacter(rest, pos));
            }
        } else if (verb == "seed") {
            // A seed has no time and makes no action, so its place in the script does not matter;
            // the last one counts.
            ok = ParseNumber(w1, a);
            if (ok) {
                into.hasSeed = true;
                into.seed = static_cast<uint32_t>(a);
            }
        } else if (verb == "shot") {
            ok = !args.empty();
            if (ok) {
                std::string path = args;
                if (path[0] != '/' && !into.folder.empty()) path = into.folder + "/" + path;
                into.actions.push_back({at, ActionType::Shot, 0, 0, SDLK_UNKNOWN, 0, path});
            }
        } else if (verb == "lose") {
            ok = args == "display";
            // Only the first such line counts. It is kept out of the action list, so
            // RunWaitActionsWhenDue can act on it without queueing any event.
            if (ok && !into.losesDisplay) {
                into.losesDisplay = true;
                into.displayLostAt = at;
            }
        } else if (verb == "terminate") {
            ok = args.empty();
            if (ok && !into.terminates) {
                into.terminates = true;
                into.terminateAt = at;
            }
        } else if (verb == "quit") {
            into.actions.push_back({at, ActionType::Quit, 0, 0, SDLK_UNKNOWN, 0, {}});
        } else {
            ok = false;
        }
        if (!ok)
            std::fprintf(stderr, "script line %d not understood: %s\n", lineNumber, body.c_str());
    }
    into.end = at;
}

// SDL_PushEvent fails when the queue is full.
bool Push(SDL_Event& event) {
    return SDL_PushEvent(&event) == 0;
}

// Carries out one action; false when its event could not be queued (retried later).
bool Apply(const Action& action) {
    SDL_Event event = {};
    switch (action.type) {
        case ActionType::Down:
        case ActionType::Up: {
            // One coordinate of zero or more is enough for the action's own place to be used.
            int16_t x = action.x >= 0 || action.y >= 0 ? action.x : script.x;
            int16_t y = action.x >= 0 || action.y >= 0 ? action.y : script.y;
            bool down = action.type == ActionType::Down;
            event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            event.button.which = ScriptMark;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            event.button.x = static_cast<Uint16>(x);
            event.button.y = static_cast<Uint16>(y);
            // The pen state changes only once the event is queued, so a retry works from the same
            // state.
            if (!Push(event)) return false;
            script.x = x;
            script.y = y;
            script.down = down;
            return true;
        }
        case ActionType::Move:
            event.type = SDL_MOUSEMOTION;
            event.motion.which = ScriptMark;
            // The button bit matters to RecordInputEvent, which skips moves made without it.
            event.motion.state = script.down ? SDL_BUTTON(SDL_BUTTON_LEFT) : 0;
            event.motion.x = static_cast<Uint16>(action.x);
            event.motion.y = static_cast<Uint16>(action.y);
            event.motion.xrel = static_cast<Sint16>(action.x - script.x);
            event.motion.yrel = static_cast<Sint16>(action.y - script.y);
            if (!Push(event)) return false;
            script.x = action.x;
            script.y = action.y;
            return true;
        case ActionType::KeyDown:
        case ActionType::KeyUp: {
            bool down = action.type == ActionType::KeyDown;
            event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.which = ScriptMark;
            event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            event.key.keysym.sym = action.sym;
            // SDL gives a character with a press only, so the release carries none.
            event.key.keysym.unicode = down ? action.unicode : 0;
            event.key.keysym.mod = action.mod;
            // A capital has the small letter's key, so shift is what makes it look like real
            // typing.
            if (action.unicode >= 'A' && action.unicode <= 'Z') event.key.keysym.mod = KMOD_LSHIFT;
            return Push(event);
        }
        case ActionType::Shot:
            PresentUpdates();
            if (!SaveScreenShot(action.file.c_str()))
                std::fprintf(stderr, "shot %s could not be written\n", action.file.c_str());
            // A failed shot is reported but counts as done; false would have it tried again on
            // each poll and hold up the script.
            return true;
        case ActionType::Quit:
            event.type = SDL_QUIT;
            // The quit carries no mark and needs none, since IsRealInput looks only at mouse and
            // key events.
            return Push(event);
    }
    return true;
}

// Carries out all that is due, which may be several actions in one call.
void RunDueActions() {
    RunWaitActionsWhenDue();
    uint32_t elapsed = Ticks() - script.start;
    while (script.next < script.actions.size() && script.actions[script.next].at <= elapsed) {
        // On a full queue the rest waits for the next call, so no action is lost or overtaken by a
        // later one.
        if (!Apply(script.actions[script.next])) return;
        ++script.next;
    }
    // After "tap 5 5" and "wait 500" the last action is at 30 but the end is at 530, so the quit
    // comes only then.
    if (script.next == script.actions.size() && script.quitAtEnd && !script.endQuitSent &&
        elapsed >= script.end) {
        SDL_Event quit = {};
        quit.type = SDL_QUIT;
        if (Push(quit)) script.endQuitSent = true;
    }
}

// Events other than mouse and key, such as SDL_QUIT or window changes, answer false and so reach
// the program during a script.
bool IsRealInput(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return event.button.which != ScriptMark;
        case SDL_MOUSEMOTION:
            return event.motion.which != ScriptMark;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return event.key.which != ScriptMark;
        default:
            return false;
    }
}

// The order matters: the reset comes before the folder is set, and the folder before Parse, which
// builds the shot paths from it.
void Begin(const char* text, const std::string& folder, bool quitAtEnd) {
    script = Script{};
    script.folder = folder;
    Parse(text, script);
    script.quitAtEnd = quitAtEnd;
    UseVirtualClock(true);
    // Read after the switch to the virtual clock, as elapsed time is later measured on that clock.
    script.start = Ticks();
    script.running = true;
}

// If the file cannot be opened it stays null, and the recording calls then do nothing.
void OpenRecording(const char* path) {
    recording.file = std::fopen(path, "w");
    if (!recording.file) {
        std::fprintf(stderr, "cannot write the recording %s\n", path);
        return;
    }
    recording.last = Ticks();
}

// Needs an open recording. With the last line at 1000 and now 1250 it writes "wait 250" first;
// lines of the same tick get no wait and replay together.
void RecordLine(const char* text) {
    uint32_t now = Ticks();
    if (now != recording.last) std::fprintf(recording.file, "wait %u\n", now - recording.last);
    recording.last = now;
    std::fprintf(recording.file, "%s\n", text);
    // Flushed line by line, so the recording holds up to the last event even if the program ends
    // abruptly.
    std::fflush(recording.file);
}

}  // namespace

// True also when no script is named; false only when a named one could not be read. A recording
// can be opened in the same run.
bool StartScriptFromEnvironment() {
    const char* record = std::getenv("QUILLOMAR_RECORD");
    if (record && *record) OpenRecording(record);
    const char* path = std::getenv("QUILLOMAR_SCRIPT");
    if (!path || !*path) return true;
    std::string text;
    FileRead result = ReadBoundedFile(path, text);
    if (result == FileRead::Missing) std::fprintf(stderr, "cannot read the script %s\n", path);
    SayRefused(result, "the script", path);
    if (result != FileRead::Read) return false;
    std::string_view whole = path;
    size_t slash = whole.rfind('/');
    // "a/b.txt" gives "a", "b.txt" gives "." and "/b.txt" gives "/"; relative shots are written
    // there.
    std::string folder = slash == std::string_view::npos ? std::string(".")
                         : slash == 0                    ? std::string("/")
                                                         : std::string(whole.substr(0, slash));
    Begin(text.c_str(), folder, true);
    return true;
}

// Without a folder, relative shot paths stay relative to the working directory. No quit is sent at
// the end, so the script counts as running until StopScript or another start.
void StartScriptFromText(const char* text) {
    ClearStopRequest();
    ForgetPenSteps();
    Begin(text, {}, false);
}

// The fresh Script has running false, which is what ends the script for the other functions here.
void StopScript() {
    ClearStopRequest();
    script = Script{};
    ForgetPenSteps();
    UseVirtualClock(false);
}

// Works outside the event queue, so it can be called where no events are being taken;
// RunDueActions calls it too.
void RunWaitActionsWhenDue() {
    if (!script.running) return;
    const uint32_t elapsed = Ticks() - script.start;
    if (script.terminates && elapsed >= script.terminateAt) {
        // Cleared before the signal is raised, so it comes once even if its handling leads back
        // here; the display loss below does the same.
        script.terminates = false;
        raise(SIGTERM);
    }
    if (script.losesDisplay && elapsed >= script.displayLostAt) {
        script.losesDisplay = false;
        EndOnDisplayLoss();
    }
}

bool IsScriptRunning() {
    return script.running;
}

// On false, seed keeps the value it had.
bool ScriptSeed(uint32_t& seed) {
    if (!script.running || !script.hasSeed) return false;
    seed = script.seed;
    return true;
}

bool ScriptPollEvent(SDL_Event* event) {
    if (!script.running) return false;
    RunDueActions();
    // A null event still lets the due actions run, but takes nothing from the queue.
    if (!event) return false;
    // Real input is taken out and lost here. When this ends in false, *event may still hold the
    // last one dropped.
    while (SDL_PollEvent(event) == 1) {
        if (!IsRealInput(*event)) return true;
    }
    return false;
}

// Queues a press with no release. The mark lets it through while a script runs and keeps it out of
// a recording.
bool PushProgramKeyDown(uint16_t sym, uint16_t unicode) {
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.which = ScriptMark;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = static_cast<SDLKey>(sym);
    event.key.keysym.unicode = unicode;
    if (SDL_PushEvent(&event) == 0) return true;
    // Tries once more, and only when an event could be dropped to make room.
    return MakeRoomForProgramEvent() && SDL_PushEvent(&event) == 0;
}

// Also true for events that are neither mouse nor key.
bool IsScriptInput(const SDL_Event& event) {
    return !IsRealInput(event);
}

// Marked pen events are recorded like real ones; only marked keys are left out.
void RecordInputEvent(const SDL_Event& event) {
    if (!recording.file) return;
    char line[64];
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            // The script language knows one button, so the others are not recorded.
            if (event.button.button != SDL_BUTTON_LEFT) return;
            std::snprintf(line, sizeof line, "down %d %d", event.button.x, event.button.y);
            recording.x = static_cast<int16_t>(event.button.x);
            recording.y = static_cast<int16_t>(event.button.y);
            RecordLine(line);
            return;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT) return;
            // "up" has no coordinates, so a release away from the last written place needs a move
            // first: from 10,20 to 12,20 gives "move 12 20", then "up".
            if (event.button.x != recording.x || event.button.y != recording.y) {
                std::snprintf(line, sizeof line, "move %d %d", event.button.x, event.button.y);
                RecordLine(line);
            }
            RecordLine("up");
            return;
        case SDL_MOUSEMOTION:
            // Moves with the pen up are left out.
            if (!(event.motion.state & SDL_BUTTON(SDL_BUTTON_LEFT))) return;
            std::snprintf(line, sizeof line, "move %d %d", event.motion.x, event.motion.y);
            recording.x = static_cast<int16_t>(event.motion.x);
            recording.y = static_cast<int16_t>(event.motion.y);
            RecordLine(line);
            return;
        case SDL_KEYDOWN: {
            if (event.key.which == ScriptMark) return;  // made by the program, not the player
            for (const NamedKey& key : NamedKeys) {
                // Either shift key will do for an entry that asks for shift; an entry without a
                // modifier matches whatever is held.
                const bool shifted = (event.key.keysym.mod & KMOD_SHIFT) != 0;
                if (event.key.keysym.sym == key.sym &&
                    (key.mod == KMOD_NONE || shifted)) {
                    std::snprintf(line, sizeof line, "key %s", key.name);
                    RecordLine(line);
                    return;
                }
            }
            uint16_t c = event.key.keysym.unicode;
            // Control characters, and keys that give no character at all, are not written.
            if (c < 0x20) return;
            // A 16-bit character takes at most three bytes, which leaves the closing zero.
            char utf8[4] = {};
            if (c < 0x80) {
                utf8[0] = static_cast<char>(c);
            } else if (c < 0x800) {
                utf8[0] = static_cast<char>(0xC0 | (c >> 6));
                utf8[1] = static_cast<char>(0x80 | (c & 0x3F));
            } else {
                // U+20AC, for example, becomes E2 82 AC, which NextCharacter reads back to the
                // same value.
                utf8[0] = static_cast<char>(0xE0 | (c >> 12));
                utf8[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                utf8[2] = static_cast<char>(0x80 | (c & 0x3F));
            }
            std::snprintf(line, sizeof line, "key %s", utf8);
            RecordLine(line);
            return;
        }
        default:
            return;
    }
}

// Written without a "wait" and without touching recording.last, so the time before the next line
// is still counted in full.
void RecordSeed(uint32_t seed) {
    if (!recording.file) return;
    std::fprintf(recording.file, "seed %u\n", seed);
    std::fflush(recording.file);
}

void FinishRecording() {
    if (!recording.file) return;
    std::fclose(recording.file);
    // With the file null, later recording calls and a second finish do nothing.
    recording.file = nullptr;
}

}  // namespace platform
