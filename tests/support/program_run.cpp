/*
 * Runs the game as a child process in a folder of its own and gathers what it leaves there:
 * stderr, trace, saved files and pictures. Prepare lays the folder out and sets the paths; Start
 * calls it, writes the inputs, forks, and polls the child until it ends or is killed. A test that
 * needs a path before Start calls Prepare itself. The destructor removes the folder unless the
 * test failed or the run is to be kept.
 */
#include "support/program_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Tells apart the runs of one test program; the process id in the folder name tells apart programs
// running side by side.
std::atomic<int> runCounter{0};

std::string RunFolderName() {
    std::string name = "run";
    if (const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info()) {
        name = std::string(info->test_suite_name()) + "." + info->name();
        // Parameterised tests have '/' in their names, which would make nested folders:
        // "All/Menu.Opens/0" becomes "All_Menu.Opens_0".
        for (char& c : name) {
            if (c == '/' || c == ' ') c = '_';
        }
    }
    return name + "-" + std::to_string(getpid()) + "-" + std::to_string(runCounter++);
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

}  // namespace

// A missing file reads as empty, which lets Start poll the trace before the program has created
// it.
std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::map<std::string, std::string> FolderContents(const std::string& dir) {
    std::map<std::string, std::string> files;
    // Whatever is not a regular file maps to "/", so even an empty folder shows when two results
    // are compared.
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        files[entry.path().string()] = entry.is_regular_file() ? ReadFileBytes(entry.path()) : "/";
    return files;
}

ProgramRun::~ProgramRun() {
    if (folder.empty() || keep || std::getenv("QUILLOMAR_KEEP_RUNS")) return;
    if (testing::Test::HasFailure()) return;
    std::error_code error;
    fs::remove_all(folder, error);
}

void ProgramRun::Prepare() {
    // A second pass would wipe what a test put in the folder between its own call and Start.
    if (prepared_) return;
    prepared_ = true;
    folder = std::string(QUILLOMAR_TEST_OUTPUT) + "/" + RunFolderName();
    std::error_code error;
    fs::remove_all(folder, error);
    fs::create_directories(folder);
    installDir = folder + "/install";
    deviceRoot = folder + "/device";
    userDir = folder + "/user";
    registryPath = folder + "/registry.ini";
    scriptPath = folder + "/script.txt";
    tracePath = folder + "/trace.txt";
    fs::create_directories(installDir);
    fs::create_directories(deviceRoot);
    fs::permissions(deviceRoot, fs::perms::owner_all, fs::perm_options::replace);
    if (copyData && fs::is_directory(QUILLOMAR_DATA_DIR)) {
        // The strategy table (48 MB, only ever read) is linked, not copied for every run.
        for (const fs::directory_entry& entry : fs::directory_iterator(QUILLOMAR_DATA_DIR, error)) {
            const std::string to = installDir + "/" + entry.path().filename().string();
            if (entry.path().filename() == "strategy") {
                // Removing the run folder deletes this link without following it, so the shared
                // table stays.
                fs::create_symlink(entry.path(), to, error);
            } else {
                fs::copy(entry.path(), to,
                         fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
            }
        }
    }
    // A fresh installation: what a game played from the build folder left there
    // (preferences, saved game, the generated rolling sound) is not copied.
    for (const char* name : {".stamp", "prefs", "prefsUns", "89"})
        fs::remove(installDir + "/" + name, error);
}

// The child's setenv replaces the whole variable, so the options given from outside are put in
// front: "a=1" and "b=2" make "a=1:b=2".
void ProgramRun::AddAsanOptions(const std::string& options) {
    const char* given = std::getenv("ASAN_OPTIONS");
    const std::string before = given != nullptr && *given != '\0' ? std::string(given) + ":" : "";
    environment.push_back({"ASAN_OPTIONS", before + options});
}

// Call it before Start, and after any assignment to userFiles, which would drop the entry. The
// explicit length 8 keeps the zero bytes, where the string would otherwise end.
void ProgramRun::StopDiceByHand() {
    // "QST" 1, the dice stopped by hand, the computer animated, all three guides shown.
    userFiles.push_back({"settings", std::string("QST\x01\x01\x00\x07\x00", 8)});
}

void ProgramRun::PlayAsOnTheHandheld() {
    StopDiceByHand();
    std::string prefs(24, '\0');
    prefs[4] = 3;  // the volume level
    prefs[7] = 2;  // the game speed
    prefs[8] = 1;
    userFiles.push_back({"prefs", prefs});
}

// False only when fork fails. A program that could not be executed still gives true, with exit
// status 127, or 126 when its folder could not be entered.
bool ProgramRun::Start() {
    Prepare();
    std::error_code error;
    // Removal comes first, so a name in both lists ends up with the new bytes.
    for (const std::string& name : removeFiles) fs::remove(installDir + "/" + name, error);
    for (const auto& [name, bytes] : installFiles) WriteText(installDir + "/" + name, bytes);
    if (!userFiles.empty()) {
        // As the program makes it: a player's folder open to others is refused.
        fs::create_directories(userDir);
        fs::permissions(userDir, fs::perms::owner_all, fs::perm_options::replace);
    }
    for (const auto& [name, bytes] : userFiles) WriteText(userDir + "/" + name, bytes);
    if (writeRegistry) {
        std::string text = registry;
        if (text.empty())
            text = "[\\SOFTWARE\\Apps\\Vantrel Quillomar]\nInstallDir=" + installDir + "\n";
        WriteText(registryPath, text);
    } else {
        fs::remove(registryPath, error);
    }
    WriteText(scriptPath, script);
    // A trace left by an earlier Start would set off the waits for traced text at the first poll.
    fs::remove(tracePath, error);
    std::string errorPath = folder + "/stderr.txt";

    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        if (scripted) {
            setenv("QUILLOMAR_SCRIPT", scriptPath.c_str(), 1);
        } else {
            // Otherwise a script named in the tester's own environment would reach the program.
            unsetenv("QUILLOMAR_SCRIPT");
        }
        setenv("QUILLOMAR_TRACE", tracePath.c_str(), 1);
        setenv("QUILLOMAR_REGISTRY", registryPath.c_str(), 1);
        setenv("QUILLOMAR_DEVICE_ROOT", deviceRoot.c_str(), 1);
        setenv("QUILLOMAR_USER_DIR", userDir.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("QUILLOMAR_RECORD");
        if (stopAt.empty()) {
            unsetenv("QUILLOMAR_STOP_AT");
        } else {
            setenv("QUILLOMAR_STOP_AT", stopAt.c_str(), 1);
        }
        // Set last and overwriting, so a test can replace the values above, such as the dummy
        // audio driver with "alsa".
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        // Relative picture names in the script land in the run folder this way, where PicturePath
        // looks. _exit skips the exit handlers and buffered output inherited from the test
        // program.
        if (chdir(folder.c_str()) != 0) _exit(126);
        FILE* err = std::freopen(errorPath.c_str(), "w", stderr);
        (void)err;
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    auto started = std::chrono::steady_clock::now();
    auto deadline = started + std::chrono::seconds(timeoutSeconds);
    bool terminated = false;
    bool anchored = false;
    auto anchor = started;
    int status = 0;
    struct rusage usage = {};
    for (;;) {
        // WNOHANG returns at once while the child runs, leaving time for the other checks;
        // WUNTRACED also reports a child that has stopped itself. wait4 fills in the memory use
        // along with the status.
        pid_t done = wait4(child, &status, WNOHANG | WUNTRACED, &usage);
        if (done == child && WIFSTOPPED(status)) {
            // With stopAtTimes 3, the first two stops are continued and the third kills the
            // program where it stands.
            if (!stopAt.empty() && ++stops >= stopAtTimes) {
                kill(child, SIGKILL);
                // The killed child is still waited for, which frees its process entry and puts the
                // signal in status.
                wait4(child, &status, 0, &usage);
                break;
            }
            kill(child, SIGCONT);
            continue;
        }
        if (done == child) break;
        if (terminateAfterMs > 0 && !terminated &&
            std::chrono::steady_clock::now() - started >
                std::chrono::milliseconds(terminateAfterMs)) {
            // Sent once, and the loop goes on: the program may shut down in order, with the
            // deadline still in force.
            kill(child, SIGTERM);
            terminated = true;
        }
        if (duringRun) {
            const auto now = std::chrono::steady_clock::now();
            // The delay counts from the poll that first sees the text in the trace, or from the
            // first poll when no text is asked for.
            if (!anchored && (duringRunWhenTraced.empty() ||
                              Occurrences(ReadFileBytes(tracePath), duringRunWhenTraced) > 0)) {
                anchored = true;
                anchor = now;
            }
            if (anchored && now - anchor >= std::chrono::milliseconds(duringRunAfterMs)) {
                duringRun(static_cast<int>(child));
                // Cleared so that it runs once; another Start needs it set again.
                duringRun = nullptr;
            }
        }
        // Several lines can arrive between two polls, so the count may pass the wanted number
        // without equalling it.
        if (!killWhenTraced.empty() && Occurrences(ReadFileBytes(tracePath), killWhenTraced) >=
                                           killWhenTracedTimes) {
            kill(child, SIGKILL);
            wait4(child, &status, 0, &usage);
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // Start still returns true after a timeout; this flag tells it from other kills.
            timedOut = true;
            kill(child, SIGKILL);
            wait4(child, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // An exit with 3 gives exitStatus 3 and signal 0; a SIGKILL gives -1 and 9.
    exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    peakResidentKb = usage.ru_maxrss;
    signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    errorOutput = ReadFileBytes(errorPath);
    return true;
}

std::vector<std::string> ProgramRun::TraceLines() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadFileBytes(tracePath));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> ProgramRun::TraceLines(const std::string& kind) const {
    std::vector<std::string> matching;
    for (const std::string& line : TraceLines()) {
        // The kind is the second word, after the ticks: "5120 form 1200 enter" is of kind "form".
        std::istringstream words(line);
        std::string ticks, word;
        words >> ticks >> word;
        if (word == kind) matching.push_back(line);
    }
    return matching;
}

std::vector<std::string> ProgramRun::TraceEvents(const std::string& kind) const {
    std::vector<std::string> events;
    for (const std::string& line : kind.empty() ? TraceLines() : TraceLines(kind)) {
        size_t space = line.find(' ');
        // Without its ticks an event compares the same from run to run: "5120 form 1200 enter"
        // becomes "form 1200 enter".
        events.push_back(space == std::string::npos ? line : line.substr(space + 1));
    }
    return events;
}

bool ProgramRun::HasFile(const std::string& name) const {
    return fs::exists(userDir + "/" + name) || HasInstallFile(name);
}

// The player's copy hides an installed file of the same name. A file in neither folder reads as
// empty, so only HasFile tells missing from empty.
std::string ProgramRun::File(const std::string& name) const {
    if (fs::exists(userDir + "/" + name)) return ReadFileBytes(userDir + "/" + name);
    return InstallFile(name);
}

bool ProgramRun::HasInstallFile(const std::string& name) const {
    return fs::exists(installDir + "/" + name);
}

std::string ProgramRun::InstallFile(const std::string& name) const {
    return ReadFileBytes(installDir + "/" + name);
}

bool ProgramRun::HasDeviceFile(const std::string& name) const {
    return fs::exists(deviceRoot + "/" + name);
}

std::string ProgramRun::DeviceFile(const std::string& name) const {
    return ReadFileBytes(deviceRoot + "/" + name);
}

std::string ProgramRun::PicturePath(const std::string& name) const {
    return name.empty() || name[0] == '/' ? name : folder + "/" + name;
}
