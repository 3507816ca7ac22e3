// Ideaunit: TIDEA, IDEA (Lai, Massey) as a cipher component, block size 8.
//
// The 128-bit key is the character codes of the first 16 characters of Key,
// followed by zero bytes when Key is shorter, so every instance derives the
// same key from the same password. Words of the key and of a block are taken
// most significant byte first, as the standard has it, and the output is
// that of any conforming IDEA with the same 16 key bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cipher/CipherBase.h"

namespace morvane {

class TIDEA final : public TCrypto {
public:
    TIDEA();
    ~TIDEA() override;

    // Multiplication modulo 65537, the word 0 standing for 65536. A zero
    // product (a factor is 0) is rare in data, so it takes a branch that
    // stays off the usual path; otherwise lo - hi, plus 1 where that
    // borrows: written with the borrow flag, it compiles to a subtraction
    // and an add of the carry, one step less in the chain of the serial
    // modes than a comparison.
    static constexpr std::uint16_t Mul(std::uint16_t a, std::uint16_t b) {
        const std::uint32_t p = std::uint32_t{a} * b;
        if (p == 0) [[unlikely]]
            return static_cast<std::uint16_t>(1 - a - b);
        const std::uint32_t lo = p & 0xffff, hi = p >> 16;
        std::uint32_t t;
        const bool borrow = __builtin_sub_overflow(lo, hi, &t);
        return static_cast<std::uint16_t>(t + borrow);
    }

    // The inverse under Mul, by the extended Euclidean algorithm in 16-bit
    // arithmetic; 0 and 1 are their own inverses.
    static constexpr std::uint16_t MulInv(std::uint16_t x) {
        if (x <= 1) return x;
        std::uint16_t t1 = static_cast<std::uint16_t>(65537u / x);
        std::uint16_t y = static_cast<std::uint16_t>(65537u % x);
        std::uint16_t t0 = 1;
        while (y != 1) {
            std::uint16_t q = static_cast<std::uint16_t>(x / y);
            x = static_cast<std::uint16_t>(x % y);
            t0 = static_cast<std::uint16_t>(t0 + q * t1);
            if (x == 1) return t0;
            q = static_cast<std::uint16_t>(y / x);
            y = static_cast<std::uint16_t>(y % x);
            t1 = static_cast<std::uint16_t>(t1 + q * t0);
        }
        return static_cast<std::uint16_t>(1 - t1);
    }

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
    static constexpr std::uint8_t RoundCount = 8;

    void ExpandKey();  // EncryptKeys from KeyBuffer
    void InvertKey();  // DecryptKeys from EncryptKeys

    // The first 16 characters of Key, zero-terminated and zero-filled.
    std::uint8_t KeyBuffer[17] = {};
    // Subkeys in order of use: round n takes entries 6n to 6n+5, the output
    // transformation 48 to 51. Zero until the first key set-up.
    std::uint16_t EncryptKeys[52] = {};
    std::uint16_t DecryptKeys[52] = {};
};

}  // namespace morvane
