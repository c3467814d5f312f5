// Measures what reaches the X display, from outside the program measured.
//   xprobe paint CMD...        runs CMD and prints the ms from its exec to the first
//                              non-black pixel of its window (_NET_WM_PID).
//   xprobe click PID X Y N     N quick clicks (5 ms held) at window pixel (X, Y) of the
//                              window of PID, each followed by Escape (back where it
//                              started): prints, per click, the ms from the release to the
//                              new screen (a tenth of the picture changed) and to the first
//                              change of the picture at all.
//   xprobe hurry PID TRACE N [SEED]
//                              N times: waits for a computer turn to begin (a " turn " line
//                              appended to TRACE), waits a random part of it (from SEED),
//                              presses Space, and prints the ms from the press to the next
//                              " turn " line (-1 when none came within 10 s).
//   xprobe keys PID KEY...     presses the keys (X keysym names) 150 ms apart.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern "C" int XTestFakeButtonEvent(Display*, unsigned int, int, unsigned long);
extern "C" int XTestFakeKeyEvent(Display*, unsigned int, int, unsigned long);
extern "C" int XTestFakeMotionEvent(Display*, int, int, int, unsigned long);

namespace {

Display* display = nullptr;

double NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void SleepMs(double ms) {
    timespec t = {time_t(ms / 1000), long((ms - 1000 * time_t(ms / 1000)) * 1e6)};
    nanosleep(&t, nullptr);
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

long WindowPid(Window w) {
    static Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data && count == 1)
        pid = long(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
}

// The window of pid among the top windows and their children (a window manager's frames).
Window FindWindow(long pid, Window under, int depth) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        if (WindowPid(children[i]) == pid) found = children[i];
        else if (depth > 0) found = FindWindow(pid, children[i], depth - 1);
    }
    if (children) XFree(children);
    return found;
}

Window WaitWindow(long pid, double timeoutMs) {
    const double end = NowMs() + timeoutMs;
    while (NowMs() < end) {
        if (Window w = FindWindow(pid, DefaultRootWindow(display), 2)) return w;
        SleepMs(0.5);
    }
    return 0;
}

// The window's picture, as bytes (empty while it cannot be read).
std::vector<unsigned char> Picture(Window w, int step) {
    XWindowAttributes a;
    std::vector<unsigned char> out;
    if (!XGetWindowAttributes(display, w, &a) || a.map_state != IsViewable) return out;
    XImage* image = XGetImage(display, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return out;
    for (int y = 0; y < a.height; y += step) {
        for (int x = 0; x < a.width; x += step) {
            unsigned long p = XGetPixel(image, x, y);
            out.push_back((unsigned char)(p & 0xFF));
            out.push_back((unsigned char)((p >> 8) & 0xFF));
            out.push_back((unsigned char)((p >> 16) & 0xFF));
        }
    }
    XDestroyImage(image);
    return out;
}

bool AnyLit(const std::vector<unsigned char>& p) {
    for (unsigned char c : p)
        if (c > 8) return true;
    return false;
}

int Paint(char** command) {
    const double start = NowMs();
    pid_t child = fork();
    if (child == 0) {
        execvp(command[0], command);
        _exit(127);
    }
    Window w = WaitWindow(child, 10000);
    double painted = -1;
    while (w && NowMs() - start < 10000) {
        if (AnyLit(Picture(w, 12))) {
            painted = NowMs() - start;
            break;
        }
        SleepMs(0.25);
    }
    std::printf("%.1f\n", painted);
    kill(child, SIGTERM);
    SleepMs(300);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return painted < 0;
}

void Key(const char* name) {
    KeyCode code = XKeysymToKeycode(display, XStringToKeysym(name));
    XTestFakeKeyEvent(display, code, True, 0);
    XFlush(display);
    SleepMs(30);
    XTestFakeKeyEvent(display, code, False, 0);
    XFlush(display);
}

// Asks the window manager to activate the window (as a pager does), then sets the focus,
// and waits until the X server says the window has it: keys go to the focused window.
void Focus(Window w) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // from a pager: always honoured
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XRaiseWindow(display, w);
    for (int i = 0; i < 200; ++i) {
        XSetInputFocus(display, w, RevertToParent, CurrentTime);
        XSync(display, False);
        Window focused = 0;
        int revert = 0;
        XGetInputFocus(display, &focused, &revert);
        if (focused == w) break;
        SleepMs(5);
    }
    SleepMs(20);
}

int Click(long pid, int x, int y, int count) {
    Window w = WaitWindow(pid, 5000);
    if (!w) return 1;
    Focus(w);
    int rx = 0, ry = 0;
    Window child;
    XTranslateCoordinates(display, w, DefaultRootWindow(display), x, y, &rx, &ry, &child);
    for (int i = 0; i < count; ++i) {
        XTestFakeMotionEvent(display, -1, rx, ry, 0);
        XSync(display, False);
        SleepMs(300);
        const std::vector<unsigned char> before = Picture(w, 6);
        XTestFakeButtonEvent(display, 1, True, 0);
        XFlush(display);
        SleepMs(5);
        XTestFakeButtonEvent(display, 1, False, 0);
        XFlush(display);
        const double released = NowMs();
        // The first change, and the new screen: a tenth of the picture or more changed
        // (a button's pressed look is a twentieth of it).
        double changed = -1, screen = -1;
        while (NowMs() - released < 2000 && screen < 0) {
            const std::vector<unsigned char> now = Picture(w, 6);
            size_t differ = 0;
            for (size_t p = 0; p + 2 < now.size() && p + 2 < before.size(); p += 3)
                differ += now[p] != before[p] || now[p + 1] != before[p + 1] || now[p + 2] != before[p + 2];
            if (differ > 0 && changed < 0) changed = NowMs() - released;
            if (differ * 3 * 10 >= now.size() && !now.empty()) screen = NowMs() - released;
        }
        std::printf("%.1f %.1f\n", screen, changed);
        std::fflush(stdout);
        SleepMs(700);
        Key("Escape");  // back to where the click started
        SleepMs(700);
    }
    return 0;
}

size_t CountTurns(const char* trace) {
    std::ifstream in(trace);
    std::string line;
    size_t n = 0;
    while (std::getline(in, line))
        if (line.find(" turn ") != std::string::npos) ++n;
    return n;
}

int Hurry(long pid, const char* trace, int count, unsigned seed) {
    Window w = WaitWindow(pid, 5000);
    if (!w) return 1;
    Focus(w);
    std::mt19937 random(seed);
    size_t turns = CountTurns(trace);
    // A turn begins; each press lands somewhere in the first 3 s of a turn, and the turn
    // it ends begins the next.
    while (CountTurns(trace) == turns) SleepMs(1);
    for (int i = 0; i < count; ++i) {
        SleepMs(std::uniform_real_distribution<double>(100, 3000)(random));
        size_t turns = CountTurns(trace);
        const double pressed = NowMs();
        Key("space");
        double ended = -1;
        while (NowMs() - pressed < 10000) {
            if (CountTurns(trace) != turns) {
                ended = NowMs() - pressed;
                turns = CountTurns(trace);
                break;
            }
            SleepMs(0.5);
        }
        std::printf("%.1f\n", ended);
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    display = XOpenDisplay(nullptr);
    if (!display) return 2;
    XSetErrorHandler(IgnoreErrors);
    const std::string what = argv[1];
    if (what == "paint") return Paint(argv + 2);
    if (what == "click" && argc >= 6) return Click(atol(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]));
    if (what == "hurry" && argc >= 5)
        return Hurry(atol(argv[2]), argv[3], atoi(argv[4]), argc >= 6 ? unsigned(atol(argv[5])) : 24u);
    if (what == "keys") {
        Window w = WaitWindow(atol(argv[2]), 5000);
        if (!w) return 1;
        Focus(w);
        for (int i = 3; i < argc; ++i) {
            Key(argv[i]);
            SleepMs(150);
        }
        return 0;
    }
    return 2;
}
