// Every test program keeps the player's files in a folder of its own, never in the
// home folder of whoever runs the tests: code under test may save (the game table
// saves after each score), and test programs run side by side.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct PlayerFolder {
    std::string made;
    PlayerFolder() {
        const char* chosen = std::getenv("QUILLOMAR_USER_DIR");
        if (chosen && *chosen) return;
        std::string pattern =
            std::string(QUILLOMAR_TEST_OUTPUT) + "/player-" + std::to_string(getpid()) + "-XXXXXX";
        std::filesystem::create_directories(QUILLOMAR_TEST_OUTPUT);
        if (!mkdtemp(pattern.data())) return;
        made = pattern;
        setenv("QUILLOMAR_USER_DIR", made.c_str(), 1);
    }
    ~PlayerFolder() {
        std::error_code error;
        if (!made.empty()) std::filesystem::remove_all(made, error);
    }
};

PlayerFolder playerFolder;

}  // namespace
