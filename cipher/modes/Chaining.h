// Serial CBC and CFB encryption over 8-byte blocks with the chaining value
// held in registers: the loops behind each cipher's EncipherCBC and
// EncipherCFB. `e` maps a block to its encryption, each block being the
// 64-bit word that copying its eight bytes gives (host order); a cipher
// converts to its own word order inside `e`. The exclusive-or does not care
// about byte order, so the chain never leaves the register.
//
// The six-argument ChainCBC and ChainCFB keep the chain between a cipher's
// initial and final permutations (DES). ChainCBC2 and ChainCFB2 hold a
// block as two 32-bit words instead (bytes 0 to 3 and 4 to 7, host order),
// for a cipher that works on two halves: the halves then go from block to
// block without being packed into one word and split again, which would
// lengthen each block's chain.
//
// Kernel files compiled for a wider level include this header too, so
// everything here has internal linkage: no copy built with those flags can
// stand in for the baseline one at link time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace morvane {
namespace {

inline std::uint64_t LoadBlock(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline void StoreBlock(std::uint8_t* p, std::uint64_t v) { std::memcpy(p, &v, 8); }

// C[i] = E(P[i] ^ C[i-1]), C[-1] = reg; reg ends as the last C.
template <class E>
inline void ChainCBC(std::uint8_t* data, std::size_t count, std::uint8_t* reg, E e) {
    std::uint64_t r = LoadBlock(reg);
    for (std::size_t i = 0; i < count; ++i, data += 8) {
        r = e(LoadBlock(data) ^ r);
        StoreBlock(data, r);
    }
    StoreBlock(reg, r);
}

// C[i] = P[i] ^ E(C[i-1]), C[-1] = reg; reg ends as the last C.
template <class E>
inline void ChainCFB(std::uint8_t* data, std::size_t count, std::uint8_t* reg, E e) {
    std::uint64_t r = LoadBlock(reg);
    for (std::size_t i = 0; i < count; ++i, data += 8) {
        r = e(r) ^ LoadBlock(data);
        StoreBlock(data, r);
    }
    StoreBlock(reg, r);
}

// The same for a cipher whose block transform is leave(core(enter(x))),
// with enter a bit permutation (so enter(a ^ b) = enter(a) ^ enter(b)) that
// undoes leave: DES with its initial and final permutations. The chain is
// kept inside, enter(C[i]) = enter(P[i]) ^ core(enter(C[i-1])) in CBC, and
// neither permutation lies on the path from one block to the next.
template <class Enter, class Core, class Leave>
inline void ChainCBC(std::uint8_t* data, std::size_t count, std::uint8_t* reg, Enter enter, Core core, Leave leave) {
    std::uint64_t r = enter(LoadBlock(reg));
    for (std::size_t i = 0; i < count; ++i, data += 8) {
        r = core(enter(LoadBlock(data)) ^ r);
        StoreBlock(data, leave(r));
    }
    StoreBlock(reg, leave(r));
}

// CFB: enter(C[i]) = enter(P[i]) ^ core(enter(C[i-1])).
template <class Enter, class Core, class Leave>
inline void ChainCFB(std::uint8_t* data, std::size_t count, std::uint8_t* reg, Enter enter, Core core, Leave leave) {
    std::uint64_t r = enter(LoadBlock(reg));
    for (std::size_t i = 0; i < count; ++i, data += 8) {
        r = core(r) ^ enter(LoadBlock(data));
        StoreBlock(data, leave(r));
    }
    StoreBlock(reg, leave(r));
}

inline void LoadWords(const std::uint8_t* p, std::uint32_t& w0, std::uint32_t& w1) {
    std::memcpy(&w0, p, 4);
    std::memcpy(&w1, p + 4, 4);
}

inline void StoreWords(std::uint8_t* p, std::uint32_t w0, std::uint32_t w1) {
    std::memcpy(p, &w0, 4);
    std::memcpy(p + 4, &w1, 4);
}

// `e(w0, w1)` enciphers the block held as its two words in place.
template <class E>
inline void ChainCBC2(std::uint8_t* data, std::size_t count, std::uint8_t* reg, E e) {
    std::uint32_t r0, r1, d0, d1;
    LoadWords(reg, r0, r1);
    for (std::size_t i = 0; i < count; ++i, data += 8) {
        LoadWords(data, d0, d1);
        r0 ^= d0;
        r1 ^= d1;
        e(r0, r1);
        StoreWords(data, r0, r1);
    }
    StoreWords(reg, r0, r1);
}

template <class E>
inline void ChainCFB2(std::uint8_t* data, std::size_t count, std::uint8_t* reg, E e) {
    std::uint32_t r0, r1, d0, d1;
    LoadWords(reg, r0, r1);
    for (std::size_t i = 0; i < count; ++i, data += 8) {
        LoadWords(data, d0, d1);
        e(r0, r1);
        r0 ^= d0;
        r1 ^= d1;
        StoreWords(data, r0, r1);
    }
    StoreWords(reg, r0, r1);
}

}  // namespace
}  // namespace morvane
