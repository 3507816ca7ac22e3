// Scalar: one 32-bit word as a vector of one lane, with the operations the
// vector adapters of cipher/simd/ give, so that a kernel written over lanes
// also runs on one block at a time.
//
// Like the vector adapters, for kernels written once over V (V::T its lane
// type): each file that includes this header compiles it for its own level,
// so everything here has internal linkage.
#pragma once

#include <bit>
#include <cstdint>

namespace morvane {
namespace {

struct ScalarLanes32 {
    using T = std::uint32_t;
    static T Set1(std::uint32_t w) { return w; }
    static T Add(T a, T b) { return a + b; }
    static T Sub(T a, T b) { return a - b; }
    static T Xor(T a, T b) { return a ^ b; }
    // By the low five bits of n, as the vector rotations.
    static T Rol(T x, T n) { return std::rotl(x, static_cast<int>(n & 31)); }
    static T Ror(T x, T n) { return std::rotr(x, static_cast<int>(n & 31)); }
};

}  // namespace
}  // namespace morvane
