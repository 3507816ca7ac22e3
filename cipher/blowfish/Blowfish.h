// Blowunit: TBlowFish, Blowfish (Schneier) as a cipher component, block size 8.
//
// The key is the characters of Key, 8 to 65 of them (64 to 520 bits), used
// cyclically over the P-array. Block halves are bytes 0..3 and 4..7, most
// significant byte first, so the output is that of any conforming Blowfish
// with the same key bytes.
//
// Encrypt refuses a Key of any other length: the tables would stay at their
// published initial values and the file would be readable by anyone. Decrypt
// accepts it as the empty Key and deciphers with the initial tables, so that
// files written that way stay readable.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cipher/CipherBase.h"

namespace morvane {

inline constexpr const char* BlowfishKeyLengthMessage = "Blowfish needs a password of 8 to 65 characters";

class TBlowFish final : public TCrypto {
public:
    static constexpr std::size_t MinKeyLength = 8;
    static constexpr std::size_t MaxKeyLength = 65;

    TBlowFish();  // the tables start at their initial values
    ~TBlowFish() override;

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
    void InitTables();
    void KeySchedule();  // 521 encipherments over the tables, Key mixed into P first
    void SplitBoxes();   // SBoxPlanes from SBoxes

    std::uint32_t PArray[18];
    std::uint32_t SBoxes[4][256];
    // The S-boxes a byte at a time, for the kernels that look them up with
    // byte permutes: SBoxPlanes[n][j][x] is byte j (0: the most significant)
    // of SBoxes[n][x].
    alignas(64) std::uint8_t SBoxPlanes[4][4][256];
};

}  // namespace morvane
