// The shell and the form machinery sit below the game: they reach the game's screens only
// through what the program entry hands them, never by including them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(Layering, RuntimeIncludesNoHeaderOfTheGameAboveIt) {
    const char* above[] = {"#include \"game/", "#include \"screens/", "#include \"persist/"};
    const std::filesystem::path dir = std::filesystem::path(QUILLOMAR_SOURCE_DIR) / "src/runtime";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path());
        ++files;
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            for (const char* include : above) {
                EXPECT_EQ(line.find(include), std::string::npos)
                    << entry.path().filename().string() << ":" << number << ": " << line;
            }
        }
    }
    EXPECT_GT(files, 5) << "the runtime sources were found";
}

}  // namespace
