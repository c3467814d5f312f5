/*
 * Builds one process-wide environment before main: a scratch directory, a device root in it and a
 * store file, passed on through environment variables. The accessors use the same static object,
 * so the first caller creates it. The writers put samples out low byte first, whatever the host's
 * order.
 */
#include "audio_env.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>

namespace audiotest {
namespace {

struct Environment {
    std::string scratch;
    std::string root;
    Environment() {
        char tmpl[] = "/tmp/audio-test-XXXXXX";
        // mkdtemp fills in the template in place; if it fails, /tmp itself serves.
        scratch = mkdtemp(tmpl) ? tmpl : "/tmp";
        root = scratch + "/root";
        mkdir(root.c_str(), 0700);
        setenv("QUILLOMAR_DEVICE_ROOT", root.c_str(), 1);
        // The final 0 keeps a driver already set in the environment, unlike the device root above,
        // which is overwritten.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        // The player's own device volume comes from the store.
        std::string store = scratch + "/registry.ini";
        std::ofstream(store) << "[\\SOFTWARE\\Apps\\Vantrel Quillomar]\nVolume=0x80004000\n";
        setenv("QUILLOMAR_REGISTRY", store.c_str(), 1);
    }
};

Environment& Env() {
    static Environment env;
    return env;
}
// Made before main, so that the first use of the device root sees it.
[[maybe_unused]] Environment& early = Env();

void PutU16(std::ofstream& out, uint32_t v) {
    out.put(char(v & 0xFF));
    out.put(char((v >> 8) & 0xFF));
}
void PutU32(std::ofstream& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

}  // namespace

const std::string& DeviceRoot() {
    return Env().root;
}
const std::string& ScratchDir() {
    return Env().scratch;
}

void WriteRaw(const std::string& path, const std::vector<int16_t>& samples) {
    std::ofstream out(path, std::ios::binary);
    for (int16_t s : samples) PutU16(out, uint16_t(s));
}

void WriteWav(const std::string& path, const std::vector<int16_t>& samples, int channels,
              int rate) {
    std::ofstream out(path, std::ios::binary);
    uint32_t bytes = uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    // The bytes after this field: 4 for WAVE, 24 for the format chunk, 8 for the data header, then
    // the samples.
    PutU32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    PutU32(out, 16);
    PutU16(out, 1);
    PutU16(out, channels);
    PutU32(out, rate);
    PutU32(out, rate * channels * 2);
    PutU16(out, channels * 2);
    PutU16(out, 16);
    out.write("data", 4);
    PutU32(out, bytes);
    for (int16_t s : samples) PutU16(out, uint16_t(s));
}

// Pattern(5, 10, 3) gives 10, 11, 12, 10, 11. The span is a divisor, so it must not be zero.
std::vector<int16_t> Pattern(int count, int first, int span) {
    std::vector<int16_t> samples(count);
    for (int i = 0; i < count; ++i) samples[i] = int16_t(first + i % span);
    return samples;
}

}  // namespace audiotest
