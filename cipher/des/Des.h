// Desunit2: TDES, DES (FIPS 46-3) as a cipher component, block size 8.
//
// The key is the first eight characters of Key as their byte codes, zero
// filled when shorter; the low bit of each byte is the unused parity bit.
// Runs of ECB blocks (and so CBC and CFB decryption) go through bitsliced
// DES, 64 to 512 blocks at a time by processor (cipher/des/DesSlice.h);
// single blocks and the serial CBC and CFB encryption through table-driven
// DES (cipher/des/DesTableRounds.h). Both give the bytes of the standard.
#pragma once

#include <cstdint>

#include "cipher/CipherBase.h"

namespace morvane {

class TDES final : public TCrypto {
public:
    TDES();
    ~TDES() override;

protected:
    void EncipherBlock() override;
    void DecipherBlock() override;
    void SetupKey() override;
    void EncipherBlocks(std::uint8_t* data, std::size_t count) override;
    void DecipherBlocks(std::uint8_t* data, std::size_t count) override;
    void EncipherCBC(std::uint8_t* data, std::size_t count, std::uint8_t* reg) override;
    void EncipherCFB(std::uint8_t* data, std::size_t count, std::uint8_t* reg) override;
    bool BatchSlotsThreadSafe() const override { return true; }

private:
    void Blocks(std::uint8_t* data, std::size_t count, bool decrypt) const;

    // The key schedule in two forms, both built by SetupKey and cleared
    // when the component is destroyed.
    // Round keys K1 to K16 for the table rounds: the S-box inputs' 6-bit key
    // groups 1, 3, 5, 7 in the low bits of the four bytes of the first word,
    // 2, 4, 6, 8 in the second.
    std::uint32_t SubKeys[16][2] = {};
    // The 48 bits of each round key as masks of 64 equal bits, for the
    // bitsliced kernels.
    std::uint64_t SliceKeys[16][48] = {};
};

}  // namespace morvane
