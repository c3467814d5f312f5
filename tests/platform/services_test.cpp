// The registry store, the device root and the named mutex.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/device_root.h"
#include "platform/named_mutex.h"
#include "platform/registry.h"
#include "support/program_run.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// A private folder and environment for each test, put back afterwards.
class ServicesTest : public ::testing::Test {
protected:
    // The process id in the folder name keeps test processes running side by side apart, and
    // leftovers under the same id are removed first. Both variables are saved before they are set,
    // or TearDown would put back the test's own paths. The device folder is only named here, not
    // created.
    void SetUp() override {
        dir_ = std::string(QUILLOMAR_TEST_OUTPUT) + "/services-" + std::to_string(getpid());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Save("QUILLOMAR_REGISTRY");
        Save("QUILLOMAR_DEVICE_ROOT");
        setenv("QUILLOMAR_REGISTRY", (dir_ + "/registry.ini").c_str(), 1);
        setenv("QUILLOMAR_DEVICE_ROOT", (dir_ + "/device").c_str(), 1);
    }
    // The test framework runs this after a failed ASSERT too, so the environment is put back then
    // as well.
    void TearDown() override {
        for (auto& [name, value] : saved_) {
            if (value.first) {
                setenv(name.c_str(), value.second.c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        fs::remove_all(dir_);
    }
    // Call this once for a name and before changing it: TearDown restores in the order of saving,
    // so a second entry would win with the test's own value.
    void Save(const char* name) {
        const char* value = std::getenv(name);
        saved_.push_back({name, {value != nullptr, value ? value : ""}});
    }
    // Replaces the whole file. The stream is a temporary, closed at the end of the statement, so
    // the text is on disk before the next read.
    void WriteStore(const std::string& text) { std::ofstream(dir_ + "/registry.ini") << text; }
    std::string dir_;
    // The flag tells a variable that was not set from one set to an empty text; the first is
    // removed again, not set empty.
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved_;
};

}  // namespace

TEST_F(ServicesTest, RegistryReadsValuesOfItsKeyOnly) {
    // Section and value names match in any letter case, and blanks around a name and its value are
    // dropped. The other key's InstallDir comes first and must not be taken, and a line without an
    // equals sign must not stop the reading.
    WriteStore(
        "; a comment\n"
        "[\\SOFTWARE\\Other]\n"
        "InstallDir=/wrong\n"
        "[\\software\\apps\\VANTREL QUILLOMAR]\n"
        "  installdir = /games/quillomar  \n"
        "Scale=3\n"
        "Scale=2\n"
        "Broken line\n"
        "Volume=abc\n");
    std::string value;
    ASSERT_TRUE(RegistryReadString(GameRegistryKey, "InstallDir", value));
    EXPECT_EQ(value, "/games/quillomar");
    long number = 0;
    EXPECT_TRUE(RegistryReadInt(GameRegistryKey, "Scale", number));
    EXPECT_EQ(number, 2);  // the last line for a name wins
    // Volume is there but is not a number, which fails just as a missing name does.
    EXPECT_FALSE(RegistryReadInt(GameRegistryKey, "Volume", number));
    EXPECT_FALSE(RegistryReadString(GameRegistryKey, "FullScreen", value));
    EXPECT_FALSE(RegistryReadString("\\SOFTWARE\\Nobody", "InstallDir", value));
}

TEST_F(ServicesTest, AStoreNamedOnPurposeHasNoBuiltInInstallDir) {
    // The section exists but lacks InstallDir, so any value found could only come from a built-in
    // default.
    WriteStore("[\\SOFTWARE\\Apps\\Vantrel Quillomar]\nFullScreen=1\n");
    std::string value;
    EXPECT_FALSE(RegistryReadString(GameRegistryKey, "InstallDir", value));
}

TEST_F(ServicesTest, ThePlayersOwnStoreFallsBackToTheBuiltData) {
    unsetenv("QUILLOMAR_REGISTRY");
    // SetUp has not saved this variable, so it is saved here before it changes.
    Save("XDG_CONFIG_HOME");
    setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
    EXPECT_EQ(RegistryStorePath(), dir_ + "/config/quillomar/registry.ini");
    std::string value;
    // Nothing has been written yet, so the folder set at build time answers.
    ASSERT_TRUE(RegistryReadString(GameRegistryKey, "InstallDir", value));
    EXPECT_EQ(value, QUILLOMAR_DATA_DIR);
    // A stored value wins over the built-in one. The fixture makes no config folder, so a write
    // that succeeds shows that the missing folders get created.
    ASSERT_TRUE(RegistryWriteString(GameRegistryKey, "InstallDir", "/elsewhere"));
    ASSERT_TRUE(RegistryReadString(GameRegistryKey, "InstallDir", value));
    EXPECT_EQ(value, "/elsewhere");
}

TEST_F(ServicesTest, RegistryWritesKeepOtherKeysAndValues) {
    WriteStore("[\\SOFTWARE\\Other]\nA=1\n[\\SOFTWARE\\Apps\\Vantrel Quillomar]\nScale=2\n");
    // The three writes take different paths: replacing a value, adding one to an existing section,
    // and adding a new section.
    ASSERT_TRUE(RegistryWriteString(GameRegistryKey, "Scale", "4"));
    ASSERT_TRUE(RegistryWriteString(GameRegistryKey, "FullScreen", "1"));
    ASSERT_TRUE(RegistryWriteString("\\SOFTWARE\\New", "B", "x"));
    std::string value;
    EXPECT_TRUE(RegistryReadString("\\SOFTWARE\\Other", "A", value));
    EXPECT_EQ(value, "1");
    EXPECT_TRUE(RegistryReadString(GameRegistryKey, "Scale", value));
    EXPECT_EQ(value, "4");
    EXPECT_TRUE(RegistryReadString(GameRegistryKey, "FullScreen", value));
    EXPECT_EQ(value, "1");
    EXPECT_TRUE(RegistryReadString("\\SOFTWARE\\New", "B", value));
    EXPECT_EQ(value, "x");
}

// A store holding the key's section twice: the reader takes the last line for a name,
// so a write changes that line and reads back; a section name with a zero byte in it
// is another key.
TEST_F(ServicesTest, RegistryWriteReadsBackFromAStoreWithTheKeyTwice) {
    struct Case {
        const char* what;
        std::string store;
    };
    const std::string key = "[\\SOFTWARE\\Apps\\Vantrel Quillomar]\n";
    // In the first case the last Scale is empty, so a 4 written over the earlier 1 would still
    // read back as empty. In the third, the 3 would hide it in the same way.
    const Case cases[] = {
        {"the name in both sections", key + "Scale=1\n[Other]\nA=1\n" + key + "Scale = \n"},
        {"the name in the first only", key + "Scale=1\n" + key + "B=2\n"},
        {"the name twice in one", key + "Scale=1\nScale=3\n"},
        {"a key cut by a zero byte",
         std::string("[\\SOFTWARE\\Apps\\Vantrel Quillomar\0x]\nScale=1\n", 45) + key + "B=2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteStore(c.store);
        ASSERT_TRUE(RegistryWriteString(GameRegistryKey, "Scale", "4"));
        std::string value;
        EXPECT_TRUE(RegistryReadString(GameRegistryKey, "Scale", value));
        EXPECT_EQ(value, "4");
    }
    std::string value;
    // The length 45 is given because a plain C string would end at the zero byte, after 33
    // characters and before the closing bracket.
    WriteStore(std::string("[\\SOFTWARE\\Apps\\Vantrel Quillomar\0x]\nScale=1\n", 45));
    // A reader that cut the section name at the zero byte would take it for the game's key and
    // find 1.
    EXPECT_FALSE(RegistryReadString(GameRegistryKey, "Scale", value));
}

TEST_F(ServicesTest, DeviceRootFilesNeverFollowALink) {
    std::string outside = dir_ + "/outside.txt";
    std::ofstream(outside) << "keep";
    std::string root = DeviceRootDir();
    ASSERT_EQ(root, dir_ + "/device");
    EXPECT_EQ(DeviceRootPath("\\buf"), root + "/buf");
    // The link can only be made inside an existing folder, and SetUp made none, so the calls above
    // must have created the device root.
    fs::create_symlink(outside, root + "/buf");
    // Opening with "wb" through the link would empty the outside file, which is why its content is
    // checked next.
    EXPECT_EQ(OpenDeviceRootFile("buf", "wb"), nullptr);
    EXPECT_EQ(ReadFileBytes(outside), "keep");

    FILE* file = OpenDeviceRootFile("exiter", "wt");
    ASSERT_NE(file, nullptr);
    std::fputs("error num 3\n", file);
    std::fclose(file);
    struct stat info;
    ASSERT_EQ(stat((root + "/exiter").c_str(), &info), 0);
    // 077 picks the permission bits of group and others: mode 0600 gives 0, while 0644 would give
    // 044.
    EXPECT_EQ(info.st_mode & 077, 0u) << "readable by others";
    EXPECT_TRUE(DeleteDeviceRootFile("exiter"));
    // The file is already gone, and deleting nothing counts as failure.
    EXPECT_FALSE(DeleteDeviceRootFile("exiter"));
}

TEST_F(ServicesTest, DeviceRootThatIsALinkIsRefused) {
    fs::create_directories(dir_ + "/real");
    fs::create_symlink(dir_ + "/real", dir_ + "/linked");
    setenv("QUILLOMAR_DEVICE_ROOT", (dir_ + "/linked").c_str(), 1);
    // An empty string is the refusal, and the open below fails with it, so nothing appears in the
    // folder behind the link.
    EXPECT_EQ(DeviceRootDir(), "");
    EXPECT_EQ(OpenDeviceRootFile("buf", "wb"), nullptr);
    EXPECT_FALSE(fs::exists(dir_ + "/real/buf"));
}

TEST_F(ServicesTest, NamedMutexHasOneHolder) {
    // Starts true, so the false after the first call shows that the call really set it.
    bool exists = true;
    NamedMutex* first = CreateNamedMutex("Vantrel Quillomar", exists);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(exists);
    // The lock refuses a second holder even within one process. The refused call returns no
    // object, so there is nothing to release for it.
    NamedMutex* second = CreateNamedMutex("Vantrel Quillomar", exists);
    EXPECT_EQ(second, nullptr);
    EXPECT_TRUE(exists);
    NamedMutex* other = CreateNamedMutex("Another name", exists);
    EXPECT_NE(other, nullptr);
    EXPECT_FALSE(exists);
    ReleaseNamedMutex(first);
    ReleaseNamedMutex(other);
    // Works only because the first holder let go: a release makes the name free again.
    NamedMutex* again = CreateNamedMutex("Vantrel Quillomar", exists);
    EXPECT_NE(again, nullptr);
    EXPECT_FALSE(exists);
    ReleaseNamedMutex(again);
}
