// The overwrite pattern of the wiper: pseudo-random bytes that the read-back
// can regenerate for any block on its own.
//
// Block b is the output of xoshiro256** started from the 256-bit key mixed
// with b (through splitmix64), so a sample of blocks costs no more than the
// blocks themselves. The key comes from the operating system's random
// source; the pattern is not a secret, only unpredictable and free of the
// former content.
#pragma once

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/rtl/FullIo.h"

namespace morvane::wipe {

class TXoshiro {
public:
    TXoshiro(const std::array<std::uint64_t, 4>& key, std::uint64_t stream) {
        std::uint64_t x = stream * 4 * 0x9E3779B97F4A7C15ull;  // four mixer steps per stream, none shared
        for (std::size_t i = 0; i < 4; ++i) s_[i] = key[i] ^ SplitMix(x);
        if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;  // the one state it never leaves
    }

    std::uint64_t Next() {
        const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = Rotl(s_[3], 45);
        return result;
    }

    // A draw below `range` (range > 0); the modulo bias is far below 2^-40
    // for the ranges of a sample.
    std::uint64_t Below(std::uint64_t range) { return Next() % range; }

private:
    static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    static std::uint64_t SplitMix(std::uint64_t& x) {
        std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    std::uint64_t s_[4];
};

class TPattern {
public:
    explicit TPattern(const std::array<std::uint64_t, 4>& key) : key_(key) {}

    // A pattern keyed from getrandom; returns false (errno set) when the
    // random source fails.
    static bool FromSystem(TPattern& pattern) {
        std::array<std::uint64_t, 4> key{};
        if (const TIoResult r = RandomFull(key.data(), sizeof key); r.Error != 0) {
            errno = r.Error;
            return false;
        }
        pattern = TPattern(key);
        return true;
    }

    // The first `count` bytes of block `block`.
    void Fill(std::uint64_t block, std::uint8_t* out, std::size_t count) const {
        TXoshiro gen(key_, block);
        std::size_t i = 0;
        for (; i + 8 <= count; i += 8) {
            const std::uint64_t w = gen.Next();
            std::memcpy(out + i, &w, 8);
        }
        if (i < count) {
            const std::uint64_t w = gen.Next();
            std::memcpy(out + i, &w, count - i);
        }
    }

    // A generator for choices that go with this pattern (the blocks to read back).
    TXoshiro Chooser() const { return TXoshiro(key_, ~0ull); }

private:
    std::array<std::uint64_t, 4> key_;
};

}  // namespace morvane::wipe
