// An X server of our own (Xvfb), for the runs that need a real display: on a display
// number far above the ones people and desktops use, or from QUILLOMAR_TEST_X_DISPLAY on
// (ten numbers are tried); ended by Stop or when it goes out of scope.
#pragma once

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

struct XServer {
    static bool Available() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

    pid_t pid = -1;
    std::string display;

    bool Start() {
        const char* first = std::getenv("QUILLOMAR_TEST_X_DISPLAY");
        const bool given = first != nullptr && *first != '\0';
        for (int attempt = 0; attempt < (given ? 10 : 20); ++attempt) {
            const int number =
                given ? std::atoi(first) + attempt : 500 + (getpid() + attempt * 37) % 400;
            if (access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0)
                continue;
            if (StartOn(number)) return true;
            Stop();
        }
        return false;
    }
    bool StartOn(int number) {
        display = ":" + std::to_string(number);
        pid = fork();
        if (pid < 0) return false;
        if (pid == 0) {
            if (!freopen("/dev/null", "w", stderr)) _exit(126);
            execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "640x480x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Ready once its socket takes a connection; gone when the number was taken.
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%d", number);
        // A minute at most: only a guard, however busy the machine.
        for (int wait = 0; wait < 6000; ++wait) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                return false;
            }
            int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            bool ready = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address),
                                            sizeof address) == 0;
            if (fd >= 0) close(fd);
            if (ready) return true;
            usleep(10000);
        }
        return false;
    }
    void Stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~XServer() { Stop(); }
};
