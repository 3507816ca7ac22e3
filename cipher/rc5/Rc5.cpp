#include "cipher/rc5/Rc5.h"

#include <algorithm>

#include "cipher/ByteOrder.h"
#include "cipher/Dispatch.h"
#include "cipher/modes/Chaining.h"
#include "cipher/rc5/Rc5Dispatch.h"
#include "cipher/rc5/Rc5Lanes.h"
#include "cipher/simd/Scalar.h"
#include "platform/rtl/WipeMemory.h"

namespace morvane {

namespace {

// The magic constants of RC5 for 32-bit words: Odd((e - 2) * 2^32) and
// Odd((phi - 1) * 2^32).
constexpr std::uint32_t P32 = 0xB7E15163u;
constexpr std::uint32_t Q32 = 0x9E3779B9u;

// One block as a "vector" of one lane, for the single blocks, the ends of
// runs and the serial modes: A is bytes 0 to 3, B bytes 4 to 7, both read
// least significant byte first.
struct Rc5Scalar : ScalarLanes32 {
    static constexpr std::size_t Lanes = 1;
    static void Split(const std::uint8_t* p, T& a, T& b) {
        a = LoadLE32(p);
        b = LoadLE32(p + 4);
    }
    static void Join(std::uint8_t* p, T a, T b) {
        StoreLE32(p, a);
        StoreLE32(p + 4, b);
    }
};

// Four blocks side by side, where no vector kernel runs: a block's rounds
// are one long chain of dependent rotations, and four independent chains
// keep the processor's units busy while each one waits for its last result.
constexpr std::size_t ScalarWide = 4;

}  // namespace

std::size_t Rc5EncipherPortable(std::uint8_t* data, std::size_t count, const std::uint32_t* s, unsigned rounds) {
    return Rc5Lanes<Rc5Scalar, ScalarWide, true>(data, count, s, rounds);
}

std::size_t Rc5DecipherPortable(std::uint8_t* data, std::size_t count, const std::uint32_t* s, unsigned rounds) {
    return Rc5Lanes<Rc5Scalar, ScalarWide, false>(data, count, s, rounds);
}

TRC5::TRC5() { BlockSize = 8; }

TRC5::~TRC5() { WipeMemory(KeyTable, sizeof KeyTable); }

void TRC5::SetupKey() {
    Keyed = false;
    const std::size_t b = FKey.Length();
    const std::size_t t = 2 * std::size_t{FRounds} + 2;
    const std::size_t c = b == 0 ? 1 : (b + 3) / 4;  // an empty key is one zero word

    std::uint32_t l[64] = {};  // the key words: 255 bytes at most
    for (std::size_t i = 0; i < b; ++i) l[i / 4] |= std::uint32_t{FKey.Byte(i)} << (8 * (i % 4));

    // The words of a longer table beyond the new one held the old key.
    WipeMemory(KeyTable, sizeof KeyTable);
    std::uint32_t* const s = KeyTable;
    s[0] = P32;
    for (std::size_t k = 1; k < t; ++k) s[k] = s[k - 1] + Q32;

    std::uint32_t a = 0, bw = 0;
    for (std::size_t step = 0, i = 0, j = 0, n = 3 * std::max(t, c); step < n; ++step) {
        a = s[i] = Rc5Scalar::Rol(s[i] + a + bw, 3);
        bw = l[j] = Rc5Scalar::Rol(l[j] + a + bw, a + bw);
        if (++i == t) i = 0;
        if (++j == c) j = 0;
    }
    WipeMemory(l, sizeof l);

    FKeyTableWords = t;
    Keyed = true;
}

void TRC5::CheckKeyed() const {
    if (!Keyed) throw ECryptoError("RC5 has no key set up");
    if (FKeyTableWords != 2 * std::size_t{FRounds} + 2)
        throw ECryptoError("RC5 rounds were changed after the key set-up; set up the key again");
}

void TRC5::EncipherBlock() {
    CheckKeyed();
    Rc5CipherLanes<Rc5Scalar, 1, true>(BlockBuffer, KeyTable, FRounds);
}

void TRC5::DecipherBlock() {
    CheckKeyed();
    Rc5CipherLanes<Rc5Scalar, 1, false>(BlockBuffer, KeyTable, FRounds);
}

void TRC5::EncipherBlocks(std::uint8_t* data, std::size_t count) {
    CheckKeyed();
    RunBlocks<Rc5EncipherKernels>(data, count, KeyTable, unsigned{FRounds});
}

void TRC5::DecipherBlocks(std::uint8_t* data, std::size_t count) {
    CheckKeyed();
    RunBlocks<Rc5DecipherKernels>(data, count, KeyTable, unsigned{FRounds});
}

// The serial modes' block function, the key table checked once for the run:
// the block comes as its two words copied from its bytes.
auto TRC5::SerialCipher() const {
    CheckKeyed();
    return [s = KeyTable, rounds = unsigned{FRounds}](std::uint32_t& w0, std::uint32_t& w1) {
        std::uint32_t a[1] = {LittleEndian32(w0)}, b[1] = {LittleEndian32(w1)};
        Rc5Encipher<Rc5Scalar, 1>(a, b, s, rounds);
        w0 = LittleEndian32(a[0]);
        w1 = LittleEndian32(b[0]);
    };
}

void TRC5::EncipherCBC(std::uint8_t* data, std::size_t count, std::uint8_t* reg) {
    ChainCBC2(data, count, reg, SerialCipher());
}

void TRC5::EncipherCFB(std::uint8_t* data, std::size_t count, std::uint8_t* reg) {
    ChainCFB2(data, count, reg, SerialCipher());
}

}  // namespace morvane
