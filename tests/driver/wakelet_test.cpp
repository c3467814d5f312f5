// The wakelet driver, loaded as the device manager loads it, from its one path: each
// test unloads it, so that the next load starts from the load-time state.
#include "../../driver/wakelet.h"

#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/device_root.h"

namespace {

namespace fs = std::filesystem;

// Calls the driver library's entry points directly, without the device manager. The fixture loads
// and initialises the library for each of its tests, then ends and unloads it. Tests register a
// window, send power events, and look either at the resumed flag or at the file "buf", which the
// driver's polling thread writes. An expected file is waited for at length, while an unexpected
// one is given only a few polling passes to appear. The last test uses no fixture and reads the
// library as an ELF file.
constexpr int PollMs = 20;

class Wakelet : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/wakelet-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // The root is a subfolder, so that tests can put other files beside it, outside the
        // driver's folder, and TearDown still removes everything with dir.
        root = dir + "/root";
        ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
        setenv("QUILLOMAR_DEVICE_ROOT", root.c_str(), 1);
        setenv("QUILLOMAR_WAKELET_POLL_MS", std::to_string(PollMs).c_str(), 1);
        Load();
        ASSERT_EQ(init(0), 1u);
        initialised = true;
    }

    void Load() {
        // RTLD_NOW makes an unresolved symbol fail here and not at some later call. RTLD_LOCAL
        // keeps the driver's symbols out of the look-up of other libraries.
        library = dlopen(QUILLOMAR_DRIVER_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        Resolve(init, "WKL_Init");
        Resolve(deinit, "WKL_Deinit");
        Resolve(openFn, "WKL_Open");
        Resolve(closeFn, "WKL_Close");
        Resolve(readFn, "WKL_Read");
        Resolve(writeFn, "WKL_Write");
        Resolve(seekFn, "WKL_Seek");
        Resolve(ioctl, "WKL_IOControl");
        Resolve(powerUp, "WKL_PowerUp");
        Resolve(powerDown, "WKL_PowerDown");
    }

    // Ends the driver and unloads it; the library must then be gone from the process.
    void Unload() {
        // The polling thread runs code from the library, so it must be ended before dlclose unmaps
        // that code. The flag skips this when init never succeeded.
        if (initialised) {
            EXPECT_EQ(deinit(1), 1);
            initialised = false;
        }
        if (library == nullptr) return;
        EXPECT_EQ(dlclose(library), 0);
        library = nullptr;
        // RTLD_NOLOAD loads nothing and gives a handle only if the library is still resident. Such
        // a handle adds a reference, which is why it is closed again below.
        void* still = dlopen(QUILLOMAR_DRIVER_PATH, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_EQ(still, nullptr) << "the driver stayed loaded after dlclose";
        if (still != nullptr) dlclose(still);
    }

    void TearDown() override {
        // The driver ends first, so its thread can't write into the folder while it is being
        // removed.
        Unload();
        fs::remove_all(dir);
        unsetenv("QUILLOMAR_DEVICE_ROOT");
        unsetenv("QUILLOMAR_WAKELET_POLL_MS");
    }

    template <typename Fn>
    void Resolve(Fn& fn, const char* name) {
        // Fn is deduced from the member passed in, so each address is cast to the type of its own
        // entry point.
        fn = reinterpret_cast<Fn>(dlsym(library, name));
        ASSERT_NE(fn, nullptr) << name;
    }

    // Passes a 4-byte input and a 4-byte output whatever the code, so a refusal comes from the
    // code itself and not from a buffer size.
    bool Io(uint32_t code, uint32_t in = 0, uint32_t* out = nullptr) {
        uint32_t scratch = 0xDEADBEEF;
        uint32_t returned = 0;
        bool ok = ioctl(1, code, reinterpret_cast<const uint8_t*>(&in), 4,
                        reinterpret_cast<uint8_t*>(out ? out : &scratch), 4, &returned);
        return ok;
    }
    uint32_t QueryResumed() {
        // Neither 0 nor 1, so an answer the driver never wrote fails the caller's comparison.
        uint32_t value = 0xDEADBEEF;
        uint32_t returned = 0;
        EXPECT_TRUE(ioctl(1, DeviceIoQueryResumed, nullptr, 0, reinterpret_cast<uint8_t*>(&value),
                          4, &returned));
        EXPECT_EQ(returned, 4u);
        return value;
    }
    void PowerCycle() {
        // The power-down must come first, because a power-up counts only after one.
        powerDown(1);
        powerUp(1);
    }
    std::string Signal() const { return root + "/buf"; }
    // symlink_status looks at the link itself, so even a link with a missing target counts as
    // present.
    bool SignalExists() const { return fs::exists(fs::symlink_status(Signal())); }
    // Waits for the signal file; the minute is only a guard, however busy the machine.
    bool WaitForSignal() const {
        for (int i = 0; i < 6000; ++i) {
            if (SignalExists()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Lets several polling passes go by.
    static void LetThreadRun() {
        // 20 ms times 6 gives 120 ms, about six passes of the thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(PollMs * 6));
    }
    std::string SignalText() const {
        std::ifstream in(Signal(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string dir, root;
    void* library = nullptr;
    bool initialised = false;
    WklInitFn init = nullptr;
    WklDeinitFn deinit = nullptr;
    WklOpenFn openFn = nullptr;
    WklCloseFn closeFn = nullptr;
    WklReadFn readFn = nullptr;
    WklWriteFn writeFn = nullptr;
    WklSeekFn seekFn = nullptr;
    WklIOControlFn ioctl = nullptr;
    WklPowerFn powerUp = nullptr;
    WklPowerFn powerDown = nullptr;
};

TEST_F(Wakelet, PlainEntryPointsAnswerFixedResults) {
    char buffer[16] = {};
    EXPECT_EQ(openFn(1, 0xC0000000u, 3), 1u);
    EXPECT_EQ(openFn(0, 0, 0), 1u);
    struct {
        uint32_t count;
        int32_t distance;
    } cases[] = {{0, 0}, {1, 5}, {16, -1}, {0xFFFFFFFFu, 0x7FFFFFFF}};
    for (const auto& c : cases) {
        // The count is capped at the 16 bytes of the buffer, so 0xFFFFFFFF becomes 16 here. The
        // null call below takes the full count, since the driver must refuse before touching
        // memory.
        EXPECT_EQ(readFn(1, buffer, c.count > 16 ? 16 : c.count), -1);
        EXPECT_EQ(readFn(1, nullptr, c.count), -1);
        EXPECT_EQ(writeFn(1, buffer, c.count > 16 ? 16 : c.count), -1);
        EXPECT_EQ(seekFn(1, c.distance, c.count), -1);
    }
    EXPECT_EQ(closeFn(1), 1);
}

TEST_F(Wakelet, KnownCodesSucceedOthersFail) {
    for (uint32_t code : {1u, 2u, 3u, 4u}) EXPECT_TRUE(Io(code)) << code;
    for (uint32_t code : {0u, 5u, 6u, 0x80000001u}) EXPECT_FALSE(Io(code)) << code;
    // Buffers too short for the 4 bytes a code reads or writes are refused.
    uint8_t small[2] = {9, 9};
    uint32_t returned = 0;
    EXPECT_FALSE(ioctl(1, DeviceIoQueryResumed, nullptr, 0, small, 2, &returned));
    EXPECT_FALSE(ioctl(1, DeviceIoQueryResumed, nullptr, 0, nullptr, 4, &returned));
    EXPECT_EQ(small[0], 9);
    EXPECT_FALSE(ioctl(1, DeviceIoRegisterWindow, small, 2, nullptr, 0, &returned));
    // Unregistering needs no input, whereas registering with 2 bytes was refused just above.
    EXPECT_TRUE(ioctl(1, DeviceIoUnregisterWindow, nullptr, 0, nullptr, 0, &returned));
    // An unknown code changes nothing.
    PowerCycle();
    EXPECT_FALSE(Io(5));
    EXPECT_EQ(QueryResumed(), 1u);
}

TEST_F(Wakelet, ResumedFlagFollowsPowerEventsAndClear) {
    EXPECT_EQ(QueryResumed(), 0u);
    powerUp(1);  // no power-down since load: ignored
    EXPECT_EQ(QueryResumed(), 0u);
    PowerCycle();
    EXPECT_EQ(QueryResumed(), 1u);
    EXPECT_TRUE(Io(DeviceIoClearResumed));
    EXPECT_EQ(QueryResumed(), 0u);
    PowerCycle();
    EXPECT_EQ(QueryResumed(), 1u);
    // A power-down alone clears the flag, without a clear request.
    powerDown(1);
    EXPECT_EQ(QueryResumed(), 0u);
    powerUp(1);
    EXPECT_EQ(QueryResumed(), 1u);
}

TEST_F(Wakelet, PowerUpWithWindowWritesOnce) {
    ASSERT_TRUE(Io(DeviceIoRegisterWindow, 0x1234));
    PowerCycle();
    ASSERT_TRUE(WaitForSignal());
    EXPECT_EQ(SignalText(), "tralala");
    // Removing the file turns a second write for the same power-up into something visible.
    fs::remove(Signal());
    LetThreadRun();
    EXPECT_FALSE(SignalExists()) << "written twice for one power-up";
    EXPECT_EQ(QueryResumed(), 1u) << "the flag stays set after the signal";

    powerUp(1);  // a second power-up without a power-down
    LetThreadRun();
    EXPECT_FALSE(SignalExists());

    PowerCycle();  // re-armed by the power-down
    EXPECT_TRUE(WaitForSignal());
}

TEST_F(Wakelet, NoWindowNoWriteAndNoLateWrite) {
    PowerCycle();
    LetThreadRun();
    EXPECT_FALSE(SignalExists());
    // The passes before this saw the power-up with no window registered, and that power-up must
    // now be spent.
    ASSERT_TRUE(Io(DeviceIoRegisterWindow, 7));
    LetThreadRun();
    EXPECT_FALSE(SignalExists()) << "a later registration wrote for an old power-up";
    PowerCycle();
    EXPECT_TRUE(WaitForSignal());
}

TEST_F(Wakelet, UnregisteredWindowStopsSignals) {
    ASSERT_TRUE(Io(DeviceIoRegisterWindow, 7));
    ASSERT_TRUE(Io(DeviceIoUnregisterWindow, 7));
    PowerCycle();
    LetThreadRun();
    EXPECT_FALSE(SignalExists());
}

TEST_F(Wakelet, PlantedLinkIsNotFollowed) {
    std::string victim = dir + "/victim";
    { std::ofstream(victim) << "keep"; }
    // The link sits where the driver writes its signal and points outside the root. Following it
    // would replace "keep" with "tralala".
    fs::create_symlink(victim, Signal());
    ASSERT_TRUE(Io(DeviceIoRegisterWindow, 7));
    PowerCycle();
    LetThreadRun();
    std::ifstream in(victim);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "keep");
}

// Without QUILLOMAR_DEVICE_ROOT the driver and the game still meet in one directory.
TEST_F(Wakelet, FindsTheSameRootAsTheGame) {
    std::string xdg = dir + "/xdg";
    ASSERT_EQ(mkdir(xdg.c_str(), 0700), 0);
    // The variable goes away after init has already run, so the driver passes only if it works out
    // its folder afresh when it signals.
    unsetenv("QUILLOMAR_DEVICE_ROOT");
    const char* oldXdg = std::getenv("XDG_RUNTIME_DIR");
    // Copied into a string, because the setenv below may invalidate the pointer from getenv. An
    // unset variable and an empty one are both saved as "" and restored as unset.
    std::string saved = oldXdg ? oldXdg : "";
    setenv("XDG_RUNTIME_DIR", xdg.c_str(), 1);
    // Worked out by the game's own function under the same environment, so the loop below tests
    // that both sides agree on the path.
    std::string gameSignal = platform::DeviceRootPath("buf");
    ASSERT_TRUE(Io(DeviceIoRegisterWindow, 7));
    PowerCycle();
    bool seen = false;
    for (int i = 0; i < 6000 && !seen; ++i) {  // a minute at most
        seen = fs::exists(gameSignal);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(seen) << gameSignal;
    EXPECT_EQ(gameSignal, xdg + "/quillomar/buf");
    if (saved.empty()) {
        unsetenv("XDG_RUNTIME_DIR");
    } else {
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    }
}

TEST_F(Wakelet, DeinitAndInitAgainRestartsThePollingThread) {
    // These direct calls bypass the initialised flag. It stays true, which is right again once
    // init has run below, and lets Unload end the thread.
    EXPECT_EQ(deinit(1), 1);
    EXPECT_EQ(deinit(1), 1);  // no thread: nothing to end
    EXPECT_EQ(init(0), 1u);
    EXPECT_EQ(init(0), 1u);  // one thread only
    ASSERT_TRUE(Io(DeviceIoRegisterWindow, 7));
    PowerCycle();
    EXPECT_TRUE(WaitForSignal());
}

// A power-down before an unload is forgotten by the next load: a power-up then is the
// first since load and writes nothing.
TEST_F(Wakelet, ReloadStartsFromTheLoadTimeState) {
    ASSERT_TRUE(Io(DeviceIoRegisterWindow, 7));
    // Left without its power-up on purpose, so that state surviving the unload would make the
    // power-up after the reload count.
    powerDown(1);
    Unload();
    Load();
    ASSERT_EQ(init(0), 1u);
    initialised = true;
    EXPECT_EQ(QueryResumed(), 0u);
    powerUp(1);
    EXPECT_EQ(QueryResumed(), 0u) << "the power-down of the previous load was kept";
    ASSERT_TRUE(Io(DeviceIoRegisterWindow, 7));
    LetThreadRun();
    EXPECT_FALSE(SignalExists());
}

// The symbol binding GNU ld gives to static locals of inline functions; a library
// holding one is never unloaded.
constexpr unsigned char GnuUniqueBinding = 10;

// Names the symbols that would make the fixture's unload check fail. It reads the file from disk,
// so nothing has to be loaded.
TEST(WakeletLibrary, HasNoGnuUniqueSymbols) {
    std::ifstream in(QUILLOMAR_DRIVER_PATH, std::ios::binary);
    std::string image((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(image.size(), sizeof(Elf64_Ehdr));
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    ASSERT_EQ(std::memcmp(header.e_ident, ELFMAG, SELFMAG), 0);
    // The Elf64 structures used below fit only this class.
    ASSERT_EQ(header.e_ident[EI_CLASS], ELFCLASS64);
    // The whole section table must lie within the image, since the lambda below copies any entry
    // without a check of its own.
    ASSERT_LE(header.e_shoff + size_t(header.e_shnum) * sizeof(Elf64_Shdr), image.size());
    auto section = [&](size_t i) {
        Elf64_Shdr s;
        // Copied out and not cast in place, because offsets in the file need not be aligned for
        // the structure.
        std::memcpy(&s, image.data() + header.e_shoff + i * sizeof s, sizeof s);
        return s;
    };
    int symbols = 0;
    std::vector<std::string> unique;
    for (size_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr dynsym = section(i);
        if (dynsym.sh_type != SHT_DYNSYM) continue;
        // In a symbol table's section header, sh_link is the index of the section that holds its
        // names.
        Elf64_Shdr strings = section(dynsym.sh_link);
        ASSERT_LE(dynsym.sh_offset + dynsym.sh_size, image.size());
        // The bound includes the entry's size, so a partial entry at the end is not read.
        for (size_t at = 0; at + sizeof(Elf64_Sym) <= dynsym.sh_size; at += sizeof(Elf64_Sym)) {
            Elf64_Sym sym;
            std::memcpy(&sym, image.data() + dynsym.sh_offset + at, sizeof sym);
            ++symbols;
            // The binding is the upper four bits of st_info: 0xA1 gives 10, which is a match.
            if (ELF64_ST_BIND(sym.st_info) == GnuUniqueBinding)
                unique.push_back(image.c_str() + strings.sh_offset + sym.st_name);
        }
    }
    // The ten entry points and the empty symbol at index 0 make at least 11. Without this, a file
    // with no symbols found would pass the next check.
    EXPECT_GT(symbols, 10);  // the entry points at least
    EXPECT_TRUE(unique.empty()) << "GNU-unique: " << ::testing::PrintToString(unique);
}

}  // namespace
