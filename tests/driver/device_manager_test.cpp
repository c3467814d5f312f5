// The device manager with the real wakelet driver: register, open, I/O controls, power events.
#include "platform/device_manager.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "../../driver/wakelet.h"

namespace {

namespace fs = std::filesystem;

// Runs the device manager against the built driver library inside a fresh temporary root. One test
// takes a device through its whole life, from registration to deregistration, and watches for the
// file "buf", which appears when the driver signals. The other collects the refusals. The order of
// calls matters: a device is registered before it is opened, and a window before the power cycle
// that should signal.
class DeviceManager : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the template is a writable array and not a pointer
        // to a literal.
        char tmpl[] = "/tmp/devmgr-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        setenv("QUILLOMAR_DEVICE_ROOT", root.c_str(), 1);
        setenv("QUILLOMAR_WAKELET_POLL_MS", "20", 1);
        setenv("QUILLOMAR_DRIVER", QUILLOMAR_DRIVER_PATH, 1);
    }
    void TearDown() override {
        fs::remove_all(root);
        unsetenv("QUILLOMAR_DRIVER");
    }
    // Waits for the signal file; the minute is only a guard, however busy the machine.
    bool WaitForSignal() const {
        for (int i = 0; i < 6000; ++i) {
            if (fs::exists(root + "/buf")) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    uint32_t Query(platform::DeviceFile* file) {
        // The driver answers 0 or 1, so a leftover 99 shows a call that reported success without
        // writing a value.
        uint32_t value = 99, returned = 0;
        EXPECT_TRUE(platform::DeviceIoControl(file, DeviceIoQueryResumed, nullptr, 0, &value, 4,
                                              &returned));
        return value;
    }
    std::string root;
};

TEST_F(DeviceManager, GameSequenceSignalsAfterPowerCycle) {
    platform::DeviceRegistration* reg = platform::RegisterDevice("WKL", 1, "WAKELET.DLL", 0);
    ASSERT_NE(reg, nullptr);
    // The device was registered with index 1, so "WKL1:" opens while "WKL2:" names nothing.
    EXPECT_EQ(platform::CreateDeviceFile("WKL2:"), nullptr);
    platform::DeviceFile* file = platform::CreateDeviceFile("WKL1:");
    ASSERT_NE(file, nullptr);
    uint32_t window = 1;
    EXPECT_TRUE(
        platform::DeviceIoControl(file, DeviceIoRegisterWindow, &window, 4, nullptr, 0, nullptr));
    // The accepted codes are 1 to 4, so 5 is the first one past them.
    EXPECT_FALSE(platform::DeviceIoControl(file, 5, nullptr, 0, nullptr, 0, nullptr));
    EXPECT_EQ(Query(file), 0u);

    platform::SimulatePowerCycle();
    EXPECT_EQ(Query(file), 1u);
    EXPECT_TRUE(WaitForSignal());
    // With the first file gone, the next wait can only succeed on a new write, caused by the
    // signal raised below.
    fs::remove(root + "/buf");

    // A running program is told with SIGUSR1.
    raise(SIGUSR1);
    EXPECT_TRUE(WaitForSignal());

    EXPECT_TRUE(
        platform::DeviceIoControl(file, DeviceIoUnregisterWindow, &window, 4, nullptr, 0, nullptr));
    EXPECT_TRUE(platform::CloseDeviceHandle(file));
    EXPECT_TRUE(platform::DeregisterDevice(reg));
}

TEST_F(DeviceManager, FailuresGiveNullOrFalse) {
    EXPECT_EQ(platform::RegisterDevice("WKL", 1, "/nonexistent/library.so", 0), nullptr);
    // A library without the prefix's entry points.
    EXPECT_EQ(platform::RegisterDevice("ABC", 1, "WAKELET.DLL", 0), nullptr);
    // Both registrations above failed, so no device is left behind under this name.
    EXPECT_EQ(platform::CreateDeviceFile("WKL1:"), nullptr);
    EXPECT_FALSE(platform::DeviceIoControl(nullptr, 1, nullptr, 0, nullptr, 0, nullptr));
    EXPECT_FALSE(platform::CloseDeviceHandle(nullptr));
    EXPECT_FALSE(platform::DeregisterDevice(nullptr));

    // A file kept past its device's deregistration answers nothing.
    platform::DeviceRegistration* reg = platform::RegisterDevice("WKL", 1, "wakelet.dll", 0);
    ASSERT_NE(reg, nullptr);
    // Registered as "WKL" and opened as "wkl1:", so the look-up must ignore case.
    platform::DeviceFile* file = platform::CreateDeviceFile("wkl1:");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(platform::DeregisterDevice(reg));
    uint32_t value = 0;
    EXPECT_FALSE(
        platform::DeviceIoControl(file, DeviceIoQueryResumed, nullptr, 0, &value, 4, nullptr));
    EXPECT_FALSE(platform::CloseDeviceHandle(file));
}

}  // namespace
