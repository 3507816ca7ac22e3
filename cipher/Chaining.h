// Serial CBC and CFB encryption over 8-byte blocks with the chaining value
// held in a register: the loops behind each cipher's EncipherCBC and
// EncipherCFB. `e` maps a block to its encryption, each block being the
// 64-bit word that copying its eight bytes gives (host order); a cipher
// converts to its own word order inside `e`. The exclusive-or does not care
// about byte order, so the chain never leaves the register.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace morvane {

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

}  // namespace morvane
