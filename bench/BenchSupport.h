// Runs a component over an in-memory buffer chunk by chunk, as a file pass
// does, so the figure is the cipher's and not the disk's.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "cipher/CipherBase.h"

namespace morvane::bench {

inline constexpr std::size_t BufferSize = 4 << 20;  // 4 MiB

// In CBC and CFB the chain runs on from chunk to chunk.
inline void EncryptBuffer(benchmark::State& state, TCrypto& cipher, std::string_view key, TCipherMode mode = ECBMode,
                          bool encrypt = true) {
    std::vector<std::uint8_t> data(BufferSize, 0x5a);
    cipher.SetKey(key);
    cipher.SetIVector("IV bytes");
    cipher.SetInputType(SourceByteArray);
    cipher.SetCipherMode(mode);
    bool first = true;
    for (auto _ : state) {
        for (std::size_t p = 0; p < data.size(); p += TCrypto::ChunkSize) {
            cipher.InputPointer = data.data() + p;
            cipher.OutputPointer = data.data() + p;
            cipher.SetInputLength(TCrypto::ChunkSize);
            encrypt ? cipher.Encrypt(!first) : cipher.Decrypt(!first);
            first = false;
        }
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}

}  // namespace morvane::bench
