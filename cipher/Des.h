// Desunit2: TDES, DES (FIPS 46-3) as a cipher component, block size 8.
//
// The key is the first eight characters of Key as their byte codes, zero
// filled when shorter; the low bit of each byte is the unused parity bit.
// The block transform is the usual table-driven DES: the S-boxes merged with
// the permutation P into eight tables of 32-bit words, the initial and final
// permutations done by bit swaps. It gives the bytes of the standard.
#pragma once

#include <cstdint>

#include "cipher/CipherBase.h"

namespace morvane {

class TDES final : public TCrypto {
public:
    TDES();

protected:
    void EncipherBlock() override;
    void DecipherBlock() override;
    void SetupKey() override;
    void EncipherBlocks(std::uint8_t* data, std::size_t count) override;
    void DecipherBlocks(std::uint8_t* data, std::size_t count) override;

private:
    // Round keys K1 to K16: the S-box inputs' 6-bit key groups 1, 3, 5, 7 in
    // the low bits of the four bytes of the first word, 2, 4, 6, 8 in the second.
    std::uint32_t SubKeys[16][2] = {};
    // The key halves C and D of the schedule, one bit per byte (index 0 is bit 1).
    std::uint8_t KeyLeft[28] = {};
    std::uint8_t KeyRight[28] = {};
};

}  // namespace morvane
