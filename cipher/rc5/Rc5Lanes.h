// RC5-32 on many blocks side by side, one 32-bit lane per block: the A
// words of a group of blocks in one vector, the B words in another. The
// kernel is written once over a vector type V; each file that includes
// this header gives it the instructions it is compiled for (AVX2 in
// Rc5Avx2.cpp, AVX-512 in Rc5Avx512.cpp), so everything here has internal
// linkage.
//
// V provides: a type T and the number of Lanes it holds; Split(p, a, b)
// and Join(p, a, b) between Lanes blocks at p and their A and B words (in
// one lane order, whatever it is); Set1, Add, Sub, Xor; Rol(x, n) and
// Ror(x, n) by the low five bits of each lane of n.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane {
namespace {

// N vectors of V::Lanes blocks each go through the rounds together, since
// each half-round waits on the one before it.
template <class V, std::size_t N>
inline void Rc5EncipherLanes(std::uint8_t* p, const std::uint32_t* s, unsigned rounds) {
    using T = typename V::T;
    T a[N], b[N];
    for (std::size_t v = 0; v < N; ++v) {
        V::Split(p + 8 * V::Lanes * v, a[v], b[v]);
        a[v] = V::Add(a[v], V::Set1(s[0]));
        b[v] = V::Add(b[v], V::Set1(s[1]));
    }
    for (unsigned k = 1; k <= rounds; ++k) {
        const T sa = V::Set1(s[2 * k]), sb = V::Set1(s[2 * k + 1]);
        for (std::size_t v = 0; v < N; ++v) a[v] = V::Add(V::Rol(V::Xor(a[v], b[v]), b[v]), sa);
        for (std::size_t v = 0; v < N; ++v) b[v] = V::Add(V::Rol(V::Xor(b[v], a[v]), a[v]), sb);
    }
    for (std::size_t v = 0; v < N; ++v) V::Join(p + 8 * V::Lanes * v, a[v], b[v]);
}

template <class V, std::size_t N>
inline void Rc5DecipherLanes(std::uint8_t* p, const std::uint32_t* s, unsigned rounds) {
    using T = typename V::T;
    T a[N], b[N];
    for (std::size_t v = 0; v < N; ++v) V::Split(p + 8 * V::Lanes * v, a[v], b[v]);
    for (unsigned k = rounds; k >= 1; --k) {
        const T sa = V::Set1(s[2 * k]), sb = V::Set1(s[2 * k + 1]);
        for (std::size_t v = 0; v < N; ++v) b[v] = V::Xor(V::Ror(V::Sub(b[v], sb), a[v]), a[v]);
        for (std::size_t v = 0; v < N; ++v) a[v] = V::Xor(V::Ror(V::Sub(a[v], sa), b[v]), b[v]);
    }
    for (std::size_t v = 0; v < N; ++v)
        V::Join(p + 8 * V::Lanes * v, V::Sub(a[v], V::Set1(s[0])), V::Sub(b[v], V::Set1(s[1])));
}

// The longest run from the start that whole vectors cover: Wide vectors at
// a time, then one; returns the blocks taken.
template <class V, std::size_t Wide, bool Encipher>
inline std::size_t Rc5Lanes(std::uint8_t* data, std::size_t count, const std::uint32_t* s, unsigned rounds) {
    constexpr auto many = Encipher ? Rc5EncipherLanes<V, Wide> : Rc5DecipherLanes<V, Wide>;
    constexpr auto one = Encipher ? Rc5EncipherLanes<V, 1> : Rc5DecipherLanes<V, 1>;
    std::size_t i = 0;
    for (; i + Wide * V::Lanes <= count; i += Wide * V::Lanes) many(data + 8 * i, s, rounds);
    for (; i + V::Lanes <= count; i += V::Lanes) one(data + 8 * i, s, rounds);
    return i;
}

}  // namespace
}  // namespace morvane
