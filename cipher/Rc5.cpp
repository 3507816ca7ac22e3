#include "cipher/Rc5.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "cipher/ByteOrder.h"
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

inline void Encipher(std::uint8_t* block, const std::uint32_t* s, unsigned rounds) {
    std::uint32_t a = LoadLE32(block) + s[0];
    std::uint32_t b = LoadLE32(block + 4) + s[1];
    for (unsigned k = 1; k <= rounds; ++k) {
        a = Rol(a ^ b, b) + s[2 * k];
        b = Rol(b ^ a, a) + s[2 * k + 1];
    }
    StoreLE32(block, a);
    StoreLE32(block + 4, b);
}

inline void Decipher(std::uint8_t* block, const std::uint32_t* s, unsigned rounds) {
    std::uint32_t a = LoadLE32(block);
    std::uint32_t b = LoadLE32(block + 4);
    for (unsigned k = rounds; k >= 1; --k) {
        b = Ror(b - s[2 * k + 1], a) ^ a;
        a = Ror(a - s[2 * k], b) ^ b;
    }
    StoreLE32(block, a - s[0]);
    StoreLE32(block + 4, b - s[1]);
}

// Four blocks side by side. A block's rounds are one long chain of
// dependent rotations; running four independent chains at once keeps the
// processor's units busy while each one waits for its last result.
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

}  // namespace

TRC5::TRC5() : KeyTable(18) { BlockSize = 8; }

void TRC5::SetupKey() {
    // Marked unkeyed first: if an allocation fails below, the old table
    // stays whole and safe to release, but no block runs on it.
    Keyed = false;
    const std::size_t b = FKey.Length();
    const std::size_t t = 2 * std::size_t{FRounds} + 2;
    const std::size_t c = b == 0 ? 1 : (b + 3) / 4;  // an empty key is one zero word

    std::vector<std::uint32_t> s(t);
    std::unique_ptr<std::uint32_t[]> l = std::make_unique<std::uint32_t[]>(c);  // zeroed
    for (std::size_t i = 0; i < b; ++i) l[i / 4] |= std::uint32_t{FKey.Byte(i)} << (8 * (i % 4));

    s[0] = P32;
    for (std::size_t k = 1; k < t; ++k) s[k] = s[k - 1] + Q32;

    std::uint32_t a = 0, bw = 0;
    for (std::size_t step = 0, i = 0, j = 0, n = 3 * std::max(t, c); step < n; ++step) {
        a = s[i] = Rol(s[i] + a + bw, 3);
        bw = l[j] = Rol(l[j] + a + bw, a + bw);
        if (++i == t) i = 0;
        if (++j == c) j = 0;
    }
    WipeMemory(l.get(), c * sizeof(std::uint32_t));

    KeyTable.swap(s);
    Keyed = true;
}

void TRC5::CheckKeyed() const {
    if (!Keyed) throw ECryptoError("RC5 has no key set up");
    if (KeyTable.size() != 2 * std::size_t{FRounds} + 2)
        throw ECryptoError("RC5 rounds were changed after the key set-up; set up the key again");
}

void TRC5::EncipherBlock() {
    CheckKeyed();
    Encipher(BlockBuffer, KeyTable.data(), FRounds);
}

void TRC5::DecipherBlock() {
    CheckKeyed();
    Decipher(BlockBuffer, KeyTable.data(), FRounds);
}

void TRC5::EncipherBlocks(std::uint8_t* data, std::size_t count) {
    CheckKeyed();
    const std::uint32_t* const s = KeyTable.data();
    const unsigned rounds = FRounds;
    std::size_t i = 0;
    for (; i + Lanes <= count; i += Lanes) Encipher4(data + 8 * i, s, rounds);
    for (; i < count; ++i) Encipher(data + 8 * i, s, rounds);
}

void TRC5::DecipherBlocks(std::uint8_t* data, std::size_t count) {
    CheckKeyed();
    const std::uint32_t* const s = KeyTable.data();
    const unsigned rounds = FRounds;
    std::size_t i = 0;
    for (; i + Lanes <= count; i += Lanes) Decipher4(data + 8 * i, s, rounds);
    for (; i < count; ++i) Decipher(data + 8 * i, s, rounds);
}

}  // namespace morvane
