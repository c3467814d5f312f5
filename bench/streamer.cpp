// The sound streamer's cost: CPU time of the streamer per second of real time, idle and streaming.
#include "audio/streamer.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/wave_out.h"

namespace {

double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::string ScratchFile() {
    static std::string path = [] {
        char tmpl[] = "/tmp/bench-streamer-XXXXXX";
        std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";
        setenv("QUILLOMAR_DEVICE_ROOT", dir.c_str(), 1);
        std::string file = dir + "/long";
        // Two minutes of a quiet tone, longer than any run streams.
        std::vector<int16_t> samples(22050 * 120);
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t((i % 100) * 40 - 2000);
        FILE* out = std::fopen(file.c_str(), "wb");
        std::fwrite(samples.data(), 2, samples.size(), out);
        std::fclose(out);
        return file;
    }();
    return path;
}

// One second of real time with the main thread pulling the device as the mixer
// would (1024 frames every 46 ms); the counter is the other threads' CPU time.
void RunOneSecond(benchmark::State& state, bool streaming) {
    std::string file = ScratchFile();
    platform::SetWaveOutManualPull(true);
    audio::StartSoundStreamer();
    if (streaming) audio::PostStreamRequest(file.c_str());
    int16_t block[2 * 1024];
    double streamerCpu = 0;
    for (auto _ : state) {
        double processBefore = CpuSeconds(RUSAGE_SELF), mainBefore = CpuSeconds(RUSAGE_THREAD);
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 22; ++i) {
            platform::WaveOutRender(block, 1024);
            std::this_thread::sleep_until(start + std::chrono::microseconds(46440 * (i + 1)));
        }
        streamerCpu +=
            (CpuSeconds(RUSAGE_SELF) - processBefore) - (CpuSeconds(RUSAGE_THREAD) - mainBefore);
    }
    state.counters["streamer_cpu_ms_per_s"] =
        benchmark::Counter(streamerCpu * 1000.0 / double(state.iterations()));
    audio::StopSoundStreamer();
    platform::SetWaveOutManualPull(false);
}

void BM_StreamerIdle(benchmark::State& state) {
    RunOneSecond(state, false);
}
void BM_StreamerStreaming(benchmark::State& state) {
    RunOneSecond(state, true);
}

BENCHMARK(BM_StreamerIdle)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamerStreaming)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
