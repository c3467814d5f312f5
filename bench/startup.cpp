// Start-up to the main loop: the real program, headless, on the real clock.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Scans the trace from its top on each call. A file that does not exist yet reads as empty and
// gives false, so polling may begin before the program has created it.
bool TraceHasMainLoop(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find(" main loop") != std::string::npos) return true;
    }
    return false;
}

void BM_StartupToMainLoop(benchmark::State& state) {
    std::string folder =
        fs::temp_directory_path() / ("quillomar-bench-" + std::to_string(getpid()));
    fs::create_directories(folder + "/device");
    fs::permissions(folder + "/device", fs::perms::owner_all, fs::perm_options::replace);
    std::string registry = folder + "/registry.ini";
    // The temporary stream closes at the end of this statement, so the registry is fully written
    // before the first fork.
    std::ofstream(registry) << "[\\SOFTWARE\\Apps\\Vantrel Quillomar]\nInstallDir="
                            << QUILLOMAR_DATA_DIR << "\n";
    std::string trace = folder + "/trace.txt";
    for (auto _ : state) {
        // A trace left by the previous iteration would match at once and end the timing too early.
        fs::remove(trace);
        auto start = std::chrono::steady_clock::now();
        pid_t child = fork();
        if (child == 0) {
            setenv("QUILLOMAR_REGISTRY", registry.c_str(), 1);
            setenv("QUILLOMAR_DEVICE_ROOT", (folder + "/device").c_str(), 1);
            setenv("QUILLOMAR_TRACE", trace.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            unsetenv("QUILLOMAR_SCRIPT");
            execl(QUILLOMAR_BINARY, QUILLOMAR_BINARY, static_cast<char*>(nullptr));
            // Reached only when execl fails; _exit skips the exit handlers and stdio buffers
            // inherited from the benchmark process.
            _exit(127);
        }
        bool reached = false;
        while (!reached) {
            reached = TraceHasMainLoop(trace);
            int status = 0;
            // WNOHANG returns 0 while the child runs, so a program that dies early ends the wait
            // instead of hanging it.
            if (!reached && waitpid(child, &status, WNOHANG) == child) break;
            if (!reached) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        auto elapsed = std::chrono::steady_clock::now() - start;
        // Taken before the kill, so teardown is not counted; the 200 microsecond poll adds a small
        // delay.
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        if (!reached) {
            state.SkipWithError("the program ended before its main loop");
            break;
        }
    }
    fs::remove_all(folder);
}

// Manual time makes the reported figure the one passed to SetIterationTime.
BENCHMARK(BM_StartupToMainLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
