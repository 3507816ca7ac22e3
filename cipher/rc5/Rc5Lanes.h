// Rc5Lanes: RC5-32 on many blocks side by side, one 32-bit lane per block:
// the A words of a group of blocks in one vector, the B words in another.
// The rounds are written once over a lane type V; each file that includes
// this header gives it the instructions it is compiled for (AVX2 in
// Rc5Avx2.cpp, AVX-512 in Rc5Avx512.cpp, plain words in Rc5.cpp, where a
// "vector" is one block), so everything here has internal linkage.
//
// V is one of the 32-bit lane adapters of cipher/simd/ (its type T, Set1,
// Add, Sub, Xor, and Rol(x, n) and Ror(x, n) by the low five bits of each
// lane of n) with three more: the number of Lanes a T holds, and Split(p,
// a, b) and Join(p, a, b) between Lanes blocks at p and their A and B
// words (in one lane order, whatever it is).
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane {
namespace {

// The A and B words of N vectors of blocks through the rounds together,
// since each half-round waits on the one before it.
template <class V, std::size_t N>
[[gnu::always_inline]] inline void Rc5Encipher(typename V::T (&a)[N], typename V::T (&b)[N], const std::uint32_t* s,
                                               unsigned rounds) {
    using T = typename V::T;
    for (std::size_t v = 0; v < N; ++v) {
        a[v] = V::Add(a[v], V::Set1(s[0]));
        b[v] = V::Add(b[v], V::Set1(s[1]));
    }
    for (std::size_t k = 1; k <= rounds; ++k) {
        const T sa = V::Set1(s[2 * k]), sb = V::Set1(s[2 * k + 1]);
        for (std::size_t v = 0; v < N; ++v) a[v] = V::Add(V::Rol(V::Xor(a[v], b[v]), b[v]), sa);
        for (std::size_t v = 0; v < N; ++v) b[v] = V::Add(V::Rol(V::Xor(b[v], a[v]), a[v]), sb);
    }
}

template <class V, std::size_t N>
[[gnu::always_inline]] inline void Rc5Decipher(typename V::T (&a)[N], typename V::T (&b)[N], const std::uint32_t* s,
                                               unsigned rounds) {
    using T = typename V::T;
    for (std::size_t k = rounds; k >= 1; --k) {
        const T sa = V::Set1(s[2 * k]), sb = V::Set1(s[2 * k + 1]);
        for (std::size_t v = 0; v < N; ++v) b[v] = V::Xor(V::Ror(V::Sub(b[v], sb), a[v]), a[v]);
        for (std::size_t v = 0; v < N; ++v) a[v] = V::Xor(V::Ror(V::Sub(a[v], sa), b[v]), b[v]);
    }
    for (std::size_t v = 0; v < N; ++v) {
        a[v] = V::Sub(a[v], V::Set1(s[0]));
        b[v] = V::Sub(b[v], V::Set1(s[1]));
    }
}

// N * V::Lanes blocks at p in place. Inlined into its caller, so that the
// compiler keeps the words in registers rather than in arrays on the stack.
template <class V, std::size_t N, bool Encipher>
[[gnu::always_inline]] inline void Rc5CipherLanes(std::uint8_t* p, const std::uint32_t* s, unsigned rounds) {
    typename V::T a[N], b[N];
    for (std::size_t v = 0; v < N; ++v) V::Split(p + 8 * V::Lanes * v, a[v], b[v]);
    Encipher ? Rc5Encipher<V, N>(a, b, s, rounds) : Rc5Decipher<V, N>(a, b, s, rounds);
    for (std::size_t v = 0; v < N; ++v) V::Join(p + 8 * V::Lanes * v, a[v], b[v]);
}

// The longest run from the start that whole vectors cover: Wide vectors at
// a time, then what is left in groups of half as many, and half of that,
// down to one vector (Wide a power of two), so that a short end still has
// several chains side by side; plain words (one block a "vector") take
// their last blocks one by one. Returns the blocks taken.
template <class V, std::size_t Wide, bool Encipher>
inline std::size_t Rc5Lanes(std::uint8_t* data, std::size_t count, const std::uint32_t* s, unsigned rounds) {
    static_assert(Wide != 0 && (Wide & (Wide - 1)) == 0, "groups halve down to one vector");
    std::size_t i = 0;
    for (; i + Wide * V::Lanes <= count; i += Wide * V::Lanes)
        Rc5CipherLanes<V, Wide, Encipher>(data + 8 * i, s, rounds);
    if constexpr (V::Lanes == 1) {
        for (; i < count; ++i) Rc5CipherLanes<V, 1, Encipher>(data + 8 * i, s, rounds);
    } else if constexpr (Wide > 1) {
        i += Rc5Lanes<V, Wide / 2, Encipher>(data + 8 * i, count - i, s, rounds);
    }
    return i;
}

}  // namespace
}  // namespace morvane
