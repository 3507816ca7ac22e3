// The key stream of TCrypt: the run time's generator seeded from the
// password, with the security level choosing how many generator values lie
// between two key-stream bytes. Any number of generator steps is one
// multiply-add with constants from a table, so every level costs the same:
// one multiply-add per byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "xor/SecurityLevel.h"

namespace morvane {

// pi as an 80-bit extended real: 0xC90FDAA22168C235 x 2^-62. It turns the
// password into the seed and sets the skips at slMedium, so files decrypt
// only with a build that uses this very value.
inline constexpr long double SeedFactor = 0xC90FDAA22168C235p-62L;
static_assert(std::numeric_limits<long double>::digits == 64, "the seed factor is an 80-bit extended real");

// Only this many leading characters of a password count.
inline constexpr std::size_t MaxPasswordLength = 64;

// The generator's seed: S = sum of i x code(i) over the characters (i from
// 1), times SeedFactor, rounded to nearest with ties to even.
std::uint32_t SeedFromPassword(std::string_view password);

// Generator steps from one key-stream byte to the next when the password
// character now in use has `code`.
unsigned StepsBetweenBytes(TSecurityLevel level, std::uint8_t code);

// Generator steps taken at once: state -> Mul x state + Add (mod 2^32).
struct TGeneratorJump {
    std::uint32_t Mul = 1;
    std::uint32_t Add = 0;
};

// The jump tables of a key stream, which its kernels read
// (xor/KeyStreamDispatch.h).
struct TKeyStreamTables {
    // Bytes worked out together from one state, each by its own multiply-add:
    // none waits for another, so the processor overlaps them.
    static constexpr std::size_t Lanes = 32;

    // From the state at a byte where the password index is i, the state t
    // bytes on is mul[t] x state + add[t] and the index there is next[t],
    // for t = 0 to Lanes.
    struct Row {
        std::array<std::uint32_t, Lanes + 1> mul;
        std::array<std::uint32_t, Lanes + 1> add;
        std::array<std::uint8_t, Lanes + 1> next;
    };

    // A row's jumps in the order of a vector kernel's lanes: the state at
    // byte 4j + v after the row's first is mul[v][j] x state + add[v][j]
    // (xor/KeyStreamLanes.h).
    struct LaneRow {
        std::array<std::array<std::uint32_t, Lanes / 4>, 4> mul;
        std::array<std::array<std::uint32_t, Lanes / 4>, 4> add;
    };

    // How a vector kernel moves the states it holds on at once: by `bytes`,
    // a whole number of turns of the password, so that every state takes
    // the same generator steps and one jump serves them all. The states
    // cover `groups` of the kernel's groups of bytes, the first `bytes` of
    // which are the keys of this move.
    struct Advance {
        std::size_t bytes = 0;
        std::size_t groups = 0;
        TGeneratorJump jump;
    };

    // The most groups a kernel holds: with groups of 32 bytes (eight lanes
    // to a vector) 3, twelve vectors; with groups of 64 (sixteen lanes) 4.
    static constexpr std::size_t MaxGroups32 = 3;
    static constexpr std::size_t MaxGroups64 = 4;
    static_assert(MaxGroups32 * 32 >= MaxPasswordLength && MaxGroups64 * 64 >= MaxPasswordLength,
                  "the states a kernel holds cover a turn of the longest password");

    std::array<Row, MaxPasswordLength> rows{};
    std::array<LaneRow, MaxPasswordLength> laneRows{};
    std::size_t length = 0;  // of the password that counts
    Advance advance32;       // for groups of 32 bytes
    Advance advance64;       // for groups of 64 bytes
};

class TXorKeyStream {
public:
    // Seeds the generator and makes the first draw. `password` must not be
    // empty; characters beyond MaxPasswordLength are ignored.
    TXorKeyStream(std::string_view password, TSecurityLevel level);
    // The tables and the states follow from the password: they are cleared.
    ~TXorKeyStream();

    // XORs `count` bytes with the next bytes of the stream; the stream runs
    // on from one call to the next.
    void Apply(std::uint8_t* data, std::size_t count);

    // XORs `count` bytes with the stream's bytes from position `offset` (0
    // is the first byte), as Apply would after `offset` bytes; the position
    // Apply runs on from is left alone. Any number of threads may call it at
    // once, each on its own bytes.
    void ApplyAt(std::uint64_t offset, std::uint8_t* data, std::size_t count) const;

private:
    // The jump over `count` bytes from a byte at password index `index`,
    // which moves on to the index there.
    TGeneratorJump Across(std::size_t& index, std::size_t count) const;
    // XORs from the byte whose state and password index are given, and
    // leaves them at the byte after the last.
    void Run(std::uint32_t& state, std::size_t& index, std::uint8_t* data, std::size_t count) const;

    TKeyStreamTables tables_;
    // A whole turn of the password (its length in bytes from index 0) is one
    // jump too: position q x length + r is q turns, then r bytes.
    TGeneratorJump turn_;
    std::uint32_t first_;    // the state at the first byte
    std::size_t index_ = 0;  // the password character in use, from 0
    std::uint32_t state_;
};

}  // namespace morvane
