// Runs a component over an in-memory buffer chunk by chunk, as a file pass
// does, so the figure is the cipher's and not the disk's.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "cipher/CipherBase.h"
#include "cipher/CpuLevel.h"

namespace morvane::bench {

inline constexpr std::size_t BufferSize = 4 << 20;  // 4 MiB

// The buffer goes through the component as byte arrays of 4096 bytes; the
// first call sets up the key (and the register from "IV-text!" in CBC and
// CFB), every later one continues the same stream.
inline void CipherBuffer(benchmark::State& state, TCrypto& cipher, std::string_view key, TCipherMode mode,
                         bool encrypt) {
    std::vector<std::uint8_t> data(BufferSize, 0x5a);
    cipher.SetKey(key);
    cipher.SetInputType(SourceByteArray);
    cipher.SetCipherMode(mode);
    cipher.SetIVector("IV-text!");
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

// The same with the kernels held at `level`; skipped where the processor
// lacks it.
inline void CipherBufferAt(benchmark::State& state, TCpuLevel level, TCrypto& cipher, std::string_view key,
                           TCipherMode mode, bool encrypt) {
    if (!ForceCpuLevel(level)) {
        state.SkipWithError("this processor lacks the level");
        return;
    }
    CipherBuffer(state, cipher, key, mode, encrypt);
    ForceCpuLevel(std::nullopt);
}

inline void EncryptBuffer(benchmark::State& state, TCrypto& cipher, std::string_view key) {
    CipherBuffer(state, cipher, key, ECBMode, true);
}

}  // namespace morvane::bench
