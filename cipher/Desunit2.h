// TDES: DES (FIPS 46-3) as a cipher component, block size 8.
//
// The key is the first eight characters of Key as their byte codes, zero
// filled when shorter; the low bit of each byte is the unused parity bit.
// The block transform is the usual table-driven DES: the S-boxes merged with
// the permutation P into eight tables of 32-bit words, the initial and final
// permutations done by bit swaps. It gives the bytes of the standard.
#pragma once

#include <cstdint>

#include "cipher/Cryptcon.h"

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
    // Round keys K1 to K16, each as eight 6-bit groups for the S-box inputs.
    std::uint8_t SubKeys[16][8] = {};
    // The key halves C and D of the schedule, one bit per byte (index 0 is bit 1).
    std::uint8_t KeyLeft[28] = {};
    std::uint8_t KeyRight[28] = {};
};

}  // namespace morvane
