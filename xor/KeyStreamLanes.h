// KeyStreamLanes: the key stream with a generator state per byte. Vectors
// of V::Lanes states hold those of Span bytes in a row, and each state moves
// Span bytes on by its own multiply-add (spanMul and spanAdd of the tables),
// so no state waits on another and the multiplies of all vectors overlap.
// The kernel is written once over V; each file that includes this header
// gives it the instructions it is compiled for, so everything here has
// internal linkage.
//
// The vectors go in groups of four over 4 x Lanes bytes: lane j of the
// group's vector v holds byte 4j + v. The top bytes of the four states in
// lane j are then the keys of four bytes in a row, merged within the lane
// by shifts and masks, with no shuffle across lanes; the jumps of a vector
// are every fourth of the tables' row from its first byte on.
//
// V is a 32-bit lane adapter of cipher/simd/ (its type T, Set1 and Add) with
// more: the number of Lanes a T holds, Load (unaligned) and Mul (the low 32
// bits of each product), First (the state of lane 0), and XorKeys(p, s),
// which XORs the 4 x Lanes bytes at p with the keys of a group s.
#pragma once

#include <cstddef>
#include <cstdint>

#include "xor/KeyStream.h"

namespace morvane {
namespace {

template <class V>
std::size_t KeyStreamLanes(const TKeyStreamTables& tables, std::uint32_t& state, std::size_t& index, std::uint8_t* data,
                           std::size_t count) {
    using T = typename V::T;
    constexpr std::size_t Span = TKeyStreamTables::Span, Lanes = TKeyStreamTables::Lanes;
    constexpr std::size_t Group = 4 * V::Lanes, Groups = Span / Group;
    static_assert(Span % Group == 0 && Span % Lanes == 0, "the groups and the rows fill the span");
    if (count < Span) return 0;

    // The states of the first Span bytes through the rows, byte 4m + r at
    // start[r][m], so that each vector's lanes lie side by side.
    alignas(64) std::uint32_t start[4][Span / 4];
    std::uint32_t at = state;
    for (std::size_t first = 0, i = index; first < Span; first += Lanes) {
        const TKeyStreamTables::Row& row = tables.rows[i];
        for (std::size_t k = 0; k < Lanes; ++k) start[(first + k) % 4][(first + k) / 4] = row.mul[k] * at + row.add[k];
        at = row.mul[Lanes] * at + row.add[Lanes];
        i = row.next[Lanes];
    }
    T s[4 * Groups];
    for (std::size_t g = 0; g < Groups; ++g)
        for (std::size_t v = 0; v < 4; ++v) s[4 * g + v] = V::Load(&start[v][g * V::Lanes]);

    // In locals: the stores to data could change anything behind a
    // reference, as far as the compiler knows.
    const std::size_t length = tables.length, next = tables.spanNext;
    std::size_t i = index, done = 0;
    for (; count - done >= Span; done += Span) {
        for (std::size_t g = 0; g < Groups; ++g) V::XorKeys(data + done + g * Group, s + 4 * g);
        for (std::size_t v = 0; v < 4; ++v) {
            const std::uint32_t* mul = &tables.spanMul[v][i % 4][i / 4];
            const std::uint32_t* add = &tables.spanAdd[v][i % 4][i / 4];
            for (std::size_t g = 0; g < Groups; ++g)
                s[4 * g + v] = V::Add(V::Mul(s[4 * g + v], V::Load(mul + g * V::Lanes)), V::Load(add + g * V::Lanes));
        }
        i += next;
        if (i >= length) i -= length;
    }
    state = V::First(s[0]);
    index = i;
    return done;
}

}  // namespace
}  // namespace morvane
