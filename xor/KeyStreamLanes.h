// KeyStreamLanes: the key stream with a generator state per byte, in vector
// lanes. Each draw of the generator is one step of the same map, so any run
// of draws is a power of it and the order of the runs does not matter: a
// whole number of turns of the password takes every state the same number
// of steps, whichever byte it is at. The kernel holds the states of a few
// groups of bytes and moves them all on by such a number of bytes at once,
// with one multiply-add of the same two constants each; no state waits on
// another, and no table is read in the loop. The moves fill the groups but
// for a part of the last one (Advance in xor/KeyStream.h), whose keys are
// made and not used: the next move starts there.
//
// A group has four vectors over 4 x Lanes bytes: lane j of vector v holds
// byte 4j + v. The top bytes of the four states in lane j are then the keys
// of four bytes in a row, merged within the lane by shifts and masks, with
// no shuffle across lanes. The kernel is written once over V; each file that
// includes this header gives it the instructions it is compiled for, so
// everything here has internal linkage.
//
// V is a 32-bit lane adapter of cipher/simd/ (its type T, Set1, Add and Xor)
// with more: the number of Lanes a T holds and the MaxGroups it may use;
// Plan (the tables' Advance for its groups); Mul (the low 32 bits of each
// product); Start(rows, at, first, v), vector v of the group from byte
// `first` of the run, from the lane rows of the run's rows of 32 bytes and
// the states at their first bytes; Lane(s, j), the state in lane j; Keys,
// the keys of a group's four vectors in byte order; LoadBytes and
// StoreBytes, a vector of bytes, unaligned; and XorFirst(data, keys,
// Mask(n)), which XORs only the first n bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "xor/KeyStream.h"

namespace morvane {
namespace {

template <class V, std::size_t Groups>
std::size_t KeyStreamGroups(const TKeyStreamTables& tables, std::uint32_t& state, std::size_t& index,
                            std::uint8_t* data, std::size_t count) {
    using T = typename V::T;
    constexpr std::size_t Lanes = TKeyStreamTables::Lanes, Group = 4 * V::Lanes;
    constexpr std::size_t Rows = (Groups * Group + Lanes - 1) / Lanes;
    if (count < Groups * Group) return 0;

    // The first states: through each row from the state at its first byte.
    const TKeyStreamTables::LaneRow* rows[Rows];
    std::uint32_t at[Rows];
    at[0] = state;
    for (std::size_t r = 0, i = index; r < Rows; ++r) {
        const TKeyStreamTables::Row& row = tables.rows[i];
        rows[r] = &tables.laneRows[i];
        if (r + 1 < Rows) at[r + 1] = row.mul[Lanes] * at[r] + row.add[Lanes];
        i = row.next[Lanes];
    }
    T s[4 * Groups];
    for (std::size_t g = 0; g < Groups; ++g)
        for (std::size_t v = 0; v < 4; ++v) s[4 * g + v] = V::Start(rows, at, g * Group, v);

    const TKeyStreamTables::Advance& plan = V::Plan(tables);
    const T mul = V::Set1(plan.jump.Mul), add = V::Set1(plan.jump.Add);
    const auto mask = V::Mask(plan.bytes - (Groups - 1) * Group);
    std::size_t done = 0;
    // The last group of a move is stored whole, its bytes past the move as
    // they were: they are this call's, as the groups lie within `count`.
    // The first group of each move is read before the last group of the
    // move before is stored: the two overlap where that one's keys go
    // unused, and a read that waited for the store would stall.
    T first = V::LoadBytes(data);
    for (; count - done >= Groups * Group; done += plan.bytes) {
        std::uint8_t* p = data + done;
        for (std::size_t g = 0; g + 1 < Groups; ++g)
            V::StoreBytes(p + g * Group, V::Xor(g == 0 ? first : V::LoadBytes(p + g * Group), V::Keys(s + 4 * g)));
        const T last = Groups == 1 ? first : V::LoadBytes(p + (Groups - 1) * Group);
        if (count - done - plan.bytes >= Groups * Group) first = V::LoadBytes(p + plan.bytes);
        V::StoreBytes(p + (Groups - 1) * Group, V::XorFirst(last, V::Keys(s + 4 * (Groups - 1)), mask));
        for (T& x : s) x = V::Add(V::Mul(x, mul), add);
    }
    // The moves were whole turns, so the password index is where it was.
    // What is left is shorter than the groups, whose states are those of its
    // bytes: it goes through a buffer, so that nothing past `count` is
    // touched.
    const std::size_t rest = count - done;
    if (rest > 0) {
        alignas(64) std::uint8_t tail[Groups * Group] = {};
        std::memcpy(tail, data + done, rest);
        for (std::size_t g = 0; g < Groups; ++g)
            V::StoreBytes(tail + g * Group, V::Xor(V::LoadBytes(tail + g * Group), V::Keys(s + 4 * g)));
        std::memcpy(data + done, tail, rest);
    }
    state = V::Lane(s[4 * (rest / Group) + rest % 4], (rest % Group) / 4);
    index = (index + rest) % tables.length;
    return count;
}

// KeyStreamGroups for the number of groups the tables plan.
template <class V, std::size_t Groups = 1>
std::size_t KeyStreamLanes(const TKeyStreamTables& tables, std::uint32_t& state, std::size_t& index, std::uint8_t* data,
                           std::size_t count) {
    if constexpr (Groups < V::MaxGroups)
        if (V::Plan(tables).groups > Groups) return KeyStreamLanes<V, Groups + 1>(tables, state, index, data, count);
    return KeyStreamGroups<V, Groups>(tables, state, index, data, count);
}

}  // namespace
}  // namespace morvane
