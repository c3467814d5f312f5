// The device manager: loads stream-interface driver libraries and forwards calls and power events.
//
// RegisterDevice loads the library (dlopen; "WAKELET.DLL" is the built wakelet driver,
// or the file named by QUILLOMAR_DRIVER), resolves its <prefix>_ entry points and calls
// its init. A watcher thread notices that the machine slept (the boot-time clock ran
// further than the monotonic one) and calls every driver's power-down then power-up.
// Tests cause the same with SimulatePowerCycle(); a running program does it on SIGUSR1.
#pragma once

#include <cstdint>

namespace platform {

struct DeviceRegistration;
struct DeviceFile;

// Null when the library cannot be loaded, lacks an entry point or its init fails.
DeviceRegistration* RegisterDevice(const char* prefix, uint32_t index, const char* library,
                                   uint32_t context);
// Calls the driver's deinit and unloads it; false for a null handle.
bool DeregisterDevice(DeviceRegistration* registration);

// Opens "<prefix><index>:" of a registered device; null when there is none.
DeviceFile* CreateDeviceFile(const char* name);
bool CloseDeviceHandle(DeviceFile* file);
// The driver's I/O control; false for a null handle or what the driver answers.
bool DeviceIoControl(DeviceFile* file, uint32_t code, const void* in, uint32_t inLength, void* out,
                     uint32_t outLength, uint32_t* returned);

// Power-down then power-up of every registered driver, as after a suspend; returns
// when both calls have been made.
void SimulatePowerCycle();

}  // namespace platform
