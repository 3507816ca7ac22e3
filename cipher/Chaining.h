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

}  // namespace morvane
