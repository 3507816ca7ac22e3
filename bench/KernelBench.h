// Runs one ECB kernel of a cipher's dispatch table on its own, over a
// buffer of 128 KiB again and again: the size of the runs the file pass
// hands the kernels, with none of the component's copies around them, so
// that the figure is the kernel's.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cipher/CpuLevel.h"

namespace morvane::bench {

inline constexpr std::size_t KernelBufferSize = 128 << 10;

// run(data, blocks) enciphers or deciphers blocks of 8 bytes in place and
// returns how many it took: here all of them, the buffer being a whole
// number of every kernel's groups. Skipped where the processor lacks the
// kernel's level.
template <class Run>
void KernelBuffer(benchmark::State& state, TCpuLevel level, const Run& run) {
    if (DetectedCpuLevel() < level) {
        state.SkipWithError("this processor lacks the level");
        return;
    }
    std::vector<std::uint8_t> data(KernelBufferSize, 0x5a);
    const std::size_t blocks = data.size() / 8;
    for (auto _ : state) {
        if (run(data.data(), blocks) != blocks) {
            state.SkipWithError("the kernel left blocks over");
            return;
        }
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}

}  // namespace morvane::bench
