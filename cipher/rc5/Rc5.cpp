#include "cipher/rc5/Rc5.h"

#include <algorithm>
#include <bit>

#include "cipher/ByteOrder.h"
#include "cipher/modes/Chaining.h"
#include "cipher/CpuLevel.h"
#include "cipher/rc5/Rc5Dispatch.h"
#include "platform/rtl/WipeMemory.h"

namespace morvane {

namespace {

// The magic constants of RC5 for 32-bit words: Odd((e - 2) * 2^32) and
// Odd((phi - 1) * 2^32).
constexpr std::uint32_t P32 = 0xB7E15163u;
constexpr std::uint32_t Q32 = 0x9E3779B9u;

// Rotations count only the low five bits of the amount (std::rotl does the
// same for a 32-bit word, and 0 leaves the word as it is).
inline std::uint32_t Rol(std::uint32_t x, std::uint32_t n) { return std::rotl(x, static_cast<int>(n & 31)); }
inline std::uint32_t Ror(std::uint32_t x, std::uint32_t n) { return std::rotr(x, static_cast<int>(n & 31)); }

// A block as the 64-bit word its eight bytes give in memory, A in the low
// half and B in the high half once the bytes are read least significant
// first; the chain stays in registers.
inline std::uint64_t FromLE(std::uint64_t v) {
    return std::endian::native == std::endian::little ? v : __builtin_bswap64(v);
}

// The words A and B in place, as the serial modes hold them.
inline void EncipherWords(std::uint32_t& wa, std::uint32_t& wb, const std::uint32_t* s, unsigned rounds) {
    std::uint32_t a = wa + s[0], b = wb + s[1];
    for (unsigned k = 1; k <= rounds; ++k) {
        a = Rol(a ^ b, b) + s[2 * k];
        b = Rol(b ^ a, a) + s[2 * k + 1];
    }
    wa = a;
    wb = b;
}

inline std::uint64_t EncipherWord(std::uint64_t v, const std::uint32_t* s, unsigned rounds) {
    v = FromLE(v);
    std::uint32_t a = static_cast<std::uint32_t>(v), b = static_cast<std::uint32_t>(v >> 32);
    EncipherWords(a, b, s, rounds);
    return FromLE(a | std::uint64_t{b} << 32);
}

// The two words of a block as copied from its bytes, to A and B and back.
inline std::uint32_t SwapLE(std::uint32_t w) {
    return std::endian::native == std::endian::little ? w : __builtin_bswap32(w);
}

inline void EncipherHostWords(std::uint32_t& w0, std::uint32_t& w1, const std::uint32_t* s, unsigned rounds) {
    std::uint32_t a = SwapLE(w0), b = SwapLE(w1);
    EncipherWords(a, b, s, rounds);
    w0 = SwapLE(a);
    w1 = SwapLE(b);
}

inline std::uint64_t DecipherWord(std::uint64_t v, const std::uint32_t* s, unsigned rounds) {
    v = FromLE(v);
    std::uint32_t a = static_cast<std::uint32_t>(v);
    std::uint32_t b = static_cast<std::uint32_t>(v >> 32);
    for (unsigned k = rounds; k >= 1; --k) {
        b = Ror(b - s[2 * k + 1], a) ^ a;
        a = Ror(a - s[2 * k], b) ^ b;
    }
    return FromLE((a - s[0]) | std::uint64_t{b - s[1]} << 32);
}

// Four blocks side by side, where no vector kernel runs. A block's rounds
// are one long chain of dependent rotations; four independent chains keep
// the processor's units busy while each one waits for its last result.
constexpr std::size_t Lanes = 4;

inline void Encipher4(std::uint8_t* data, const std::uint32_t* s, unsigned rounds) {
    std::uint32_t a[Lanes], b[Lanes];
    for (std::size_t w = 0; w < Lanes; ++w) {
        a[w] = LoadLE32(data + 8 * w) + s[0];
        b[w] = LoadLE32(data + 8 * w + 4) + s[1];
    }
    for (unsigned k = 1; k <= rounds; ++k) {
        const std::uint32_t sa = s[2 * k], sb = s[2 * k + 1];
        for (std::size_t w = 0; w < Lanes; ++w) a[w] = Rol(a[w] ^ b[w], b[w]) + sa;
        for (std::size_t w = 0; w < Lanes; ++w) b[w] = Rol(b[w] ^ a[w], a[w]) + sb;
    }
    for (std::size_t w = 0; w < Lanes; ++w) {
        StoreLE32(data + 8 * w, a[w]);
        StoreLE32(data + 8 * w + 4, b[w]);
    }
}

inline void Decipher4(std::uint8_t* data, const std::uint32_t* s, unsigned rounds) {
    std::uint32_t a[Lanes], b[Lanes];
    for (std::size_t w = 0; w < Lanes; ++w) {
        a[w] = LoadLE32(data + 8 * w);
        b[w] = LoadLE32(data + 8 * w + 4);
    }
    for (unsigned k = rounds; k >= 1; --k) {
        const std::uint32_t sa = s[2 * k], sb = s[2 * k + 1];
        for (std::size_t w = 0; w < Lanes; ++w) b[w] = Ror(b[w] - sb, a[w]) ^ a[w];
        for (std::size_t w = 0; w < Lanes; ++w) a[w] = Ror(a[w] - sa, b[w]) ^ b[w];
    }
    for (std::size_t w = 0; w < Lanes; ++w) {
        StoreLE32(data + 8 * w, a[w] - s[0]);
        StoreLE32(data + 8 * w + 4, b[w] - s[1]);
    }
}

// The vector kernel of the running level on the longest run it covers;
// returns the blocks it took (none without one).
std::size_t VectorBlocks(bool encipher, std::uint8_t* data, std::size_t count, const std::uint32_t* s,
                         unsigned rounds) {
#if defined(MORVANE_X86_KERNELS)
    switch (CpuLevel()) {
        case TCpuLevel::Avx512:
            return encipher ? Rc5EncipherAvx512(data, count, s, rounds) : Rc5DecipherAvx512(data, count, s, rounds);
        case TCpuLevel::Avx2:
            return encipher ? Rc5EncipherAvx2(data, count, s, rounds) : Rc5DecipherAvx2(data, count, s, rounds);
        case TCpuLevel::Portable: break;
    }
#else
    (void)encipher, (void)data, (void)count, (void)s, (void)rounds;
#endif
    return 0;
}

}  // namespace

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
        a = s[i] = Rol(s[i] + a + bw, 3);
        bw = l[j] = Rol(l[j] + a + bw, a + bw);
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
    StoreBlock(BlockBuffer, EncipherWord(LoadBlock(BlockBuffer), KeyTable, FRounds));
}

void TRC5::DecipherBlock() {
    CheckKeyed();
    StoreBlock(BlockBuffer, DecipherWord(LoadBlock(BlockBuffer), KeyTable, FRounds));
}

void TRC5::EncipherBlocks(std::uint8_t* data, std::size_t count) {
    CheckKeyed();
    const std::uint32_t* const s = KeyTable;
    const unsigned rounds = FRounds;
    std::size_t i = VectorBlocks(true, data, count, s, rounds);
    for (; i + Lanes <= count; i += Lanes) Encipher4(data + 8 * i, s, rounds);
    for (; i < count; ++i) StoreBlock(data + 8 * i, EncipherWord(LoadBlock(data + 8 * i), s, rounds));
}

void TRC5::DecipherBlocks(std::uint8_t* data, std::size_t count) {
    CheckKeyed();
    const std::uint32_t* const s = KeyTable;
    const unsigned rounds = FRounds;
    std::size_t i = VectorBlocks(false, data, count, s, rounds);
    for (; i + Lanes <= count; i += Lanes) Decipher4(data + 8 * i, s, rounds);
    for (; i < count; ++i) StoreBlock(data + 8 * i, DecipherWord(LoadBlock(data + 8 * i), s, rounds));
}

// The serial modes' block function, the key table checked once for the run.
auto TRC5::SerialCipher() const {
    CheckKeyed();
    return [s = KeyTable, rounds = unsigned{FRounds}](std::uint32_t& w0, std::uint32_t& w1) {
        EncipherHostWords(w0, w1, s, rounds);
    };
}

void TRC5::EncipherCBC(std::uint8_t* data, std::size_t count, std::uint8_t* reg) {
    ChainCBC2(data, count, reg, SerialCipher());
}

void TRC5::EncipherCFB(std::uint8_t* data, std::size_t count, std::uint8_t* reg) {
    ChainCFB2(data, count, reg, SerialCipher());
}

}  // namespace morvane
