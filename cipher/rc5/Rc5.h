// Rc5unit: TRC5, RC5-32/r/b (Rivest) as a cipher component, block size 8.
//
// Words are 32 bits, the number of rounds r is the property Rounds (0 to
// 255, 8 by default; the designer's nominal value is 12) and the key is the
// characters of Key exactly as typed (0 to 255 bytes). Block words A and B
// are block bytes 0..3 and 4..7, and key bytes pack into key words, least
// significant byte first, so the output is that of any conforming RC5-32
// with the same rounds and key bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cipher/CipherBase.h"

namespace morvane {

class TRC5 final : public TCrypto {
public:
    TRC5();
    ~TRC5() override;

    std::uint8_t Rounds() const { return FRounds; }
    void SetRounds(std::uint8_t rounds) { FRounds = rounds; }

    // t = 2 * r + 2 for the Rounds of the last key set-up.
    std::size_t KeyTableWords() const { return FKeyTableWords; }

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
    // The table holds entries for the rounds it was built for and no more.
    // A block operation whose Rounds differ from those (Rounds changed after
    // the set-up without a new one), or one before any successful set-up,
    // is refused rather than run on a table of another round count.
    void CheckKeyed() const;
    auto SerialCipher() const;  // for ChainCBC2 and ChainCFB2

    static constexpr std::size_t MaxKeyTableWords = 2 * 255 + 2;

    std::uint8_t FRounds = 8;
    // The expanded key S[0..t-1], t = FKeyTableWords. Held in the object at
    // its largest size, so that a new key set-up overwrites the old key in
    // place and the destructor can clear every word of it.
    std::uint32_t KeyTable[MaxKeyTableWords] = {};
    std::size_t FKeyTableWords = 18;
    bool Keyed = false;
};

}  // namespace morvane
