// The wakelet power-notification driver: its stream-interface entry points.
//
// After a power-up that follows a power-down, the driver's polling thread creates
// the signal file "buf" in the device root once, while a window is registered.
#pragma once

#include <cstdint>

#define WAKELET_EXPORT extern "C" __attribute__((visibility("default")))

// I/O control codes.
constexpr uint32_t DeviceIoQueryResumed = 1;
constexpr uint32_t DeviceIoClearResumed = 2;
constexpr uint32_t DeviceIoRegisterWindow = 3;
constexpr uint32_t DeviceIoUnregisterWindow = 4;

WAKELET_EXPORT uint32_t WKL_Init(uint32_t context);
WAKELET_EXPORT int WKL_Deinit(uint32_t deviceContext);
WAKELET_EXPORT uint32_t WKL_Open(uint32_t deviceContext, uint32_t access, uint32_t share);
WAKELET_EXPORT int WKL_Close(uint32_t openContext);
WAKELET_EXPORT int32_t WKL_Read(uint32_t openContext, void* buffer, uint32_t count);
WAKELET_EXPORT int32_t WKL_Write(uint32_t openContext, const void* buffer, uint32_t count);
WAKELET_EXPORT int32_t WKL_Seek(uint32_t openContext, int32_t distance, uint32_t method);
WAKELET_EXPORT int WKL_IOControl(uint32_t openContext, uint32_t code, const uint8_t* in,
                                 uint32_t inLength, uint8_t* out, uint32_t outLength,
                                 uint32_t* returned);
WAKELET_EXPORT void WKL_PowerUp(uint32_t deviceContext);
WAKELET_EXPORT void WKL_PowerDown(uint32_t deviceContext);

// The same entry points as pointer types, for whoever loads the library.
using WklInitFn = uint32_t (*)(uint32_t);
using WklDeinitFn = int (*)(uint32_t);
using WklOpenFn = uint32_t (*)(uint32_t, uint32_t, uint32_t);
using WklCloseFn = int (*)(uint32_t);
using WklReadFn = int32_t (*)(uint32_t, void*, uint32_t);
using WklWriteFn = int32_t (*)(uint32_t, const void*, uint32_t);
using WklSeekFn = int32_t (*)(uint32_t, int32_t, uint32_t);
using WklIOControlFn = int (*)(uint32_t, uint32_t, const uint8_t*, uint32_t, uint8_t*, uint32_t,
                               uint32_t*);
using WklPowerFn = void (*)(uint32_t);
