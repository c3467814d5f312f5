#include "platform/install_layout.h"

#include "platform/exe_path.h"

namespace platform {
namespace {

// The folder of the running program, without a trailing slash; empty when unknown.
std::string ProgramDir() {
    std::string own = OwnExecutablePath();
    size_t slash = own.rfind('/');
    return slash == std::string::npos ? std::string() : own.substr(0, slash);
}

// A path given relative to the installed program's folder.
std::string BesideProgram(const char* relative) {
    std::string dir = ProgramDir();
    return dir.empty() ? std::string(relative) : dir + "/" + relative;
}

}  // namespace

bool RunsFromBuildTree() {
    // Only the build's own folders of programs: an installation staged somewhere below
    // the build folder (as the tests do) is an installation.
    const std::string build = QUILLOMAR_BUILD_DIR;
    std::string dir = ProgramDir();
    for (const char* sub : {"", "/tests", "/tools", "/bench"})
        if (dir == build + sub) return true;
    return false;
}

std::string BuiltInDataDir() {
    return RunsFromBuildTree() ? std::string(QUILLOMAR_DATA_DIR)
                               : BesideProgram(QUILLOMAR_INSTALLED_DATA_DIR);
}

std::string BuiltInDriverPath() {
    return RunsFromBuildTree() ? std::string(QUILLOMAR_DRIVER_PATH)
                               : BesideProgram(QUILLOMAR_INSTALLED_DRIVER);
}

}  // namespace platform
