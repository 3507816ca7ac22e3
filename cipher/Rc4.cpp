#include "cipher/Rc4.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace morvane {

void TRC4::SetupKey() {
    Keyed = false;
    const std::size_t length = FKey.Length();
    if (length == 0) throw ECryptoError("RC4 needs a password of at least one character");

    IndexX = 0;
    IndexY = 0;
    for (std::size_t n = 0; n < 256; ++n) StateTable[n] = static_cast<std::uint8_t>(n);
    std::uint8_t j = 0;
    for (std::size_t n = 0, k = 0; n < 256; ++n) {
        j = static_cast<std::uint8_t>(j + StateTable[n] + FKey.Byte(k));
        const std::uint8_t t = StateTable[n];
        StateTable[n] = StateTable[j];
        StateTable[j] = t;
        if (++k == length) k = 0;
    }
    Keyed = true;
}

namespace {

// One step of the generator: the next key-stream byte.
inline std::uint32_t Next(std::uint32_t* s, std::uint32_t& x, std::uint32_t& y) {
    x = (x + 1) & 0xff;
    const std::uint32_t sx = s[x];
    y = (y + sx) & 0xff;
    const std::uint32_t sy = s[y];
    s[x] = sy;
    s[y] = sx;
    return s[(sx + sy) & 0xff];
}

// Eight key-stream bytes laid out as they combine with eight data bytes in memory.
inline std::uint64_t Next8(std::uint32_t* s, std::uint32_t& x, std::uint32_t& y) {
    std::uint64_t k = 0;
    for (int b = 0; b < 8; ++b) {
        const int shift = std::endian::native == std::endian::little ? 8 * b : 56 - 8 * b;
        k |= std::uint64_t{Next(s, x, y)} << shift;
    }
    return k;
}

}  // namespace

void TRC4::EncryptData() {
    if (!Keyed) throw ECryptoError("RC4 has no key set up");
    const std::size_t length = InputLength();
    if (length == 0) return;

    // The generator runs on a local copy of the state, in words, so that it
    // stays in registers and cache without aliasing the data; the data is
    // combined eight bytes at a time. The state goes back at the end.
    std::uint32_t s[256];
    for (std::size_t n = 0; n < 256; ++n) s[n] = StateTable[n];
    std::uint32_t x = IndexX, y = IndexY;
    const std::uint8_t* in = DataBuffer;
    std::uint8_t* out = OutputPointer;
    std::size_t n = 0;
    for (; n + 8 <= length; n += 8) {
        std::uint64_t d;
        std::memcpy(&d, in + n, 8);
        d ^= Next8(s, x, y);
        std::memcpy(out + n, &d, 8);
    }
    for (; n < length; ++n) out[n] = static_cast<std::uint8_t>(in[n] ^ Next(s, x, y));
    for (std::size_t i = 0; i < 256; ++i) StateTable[i] = static_cast<std::uint8_t>(s[i]);
    IndexX = static_cast<std::uint8_t>(x);
    IndexY = static_cast<std::uint8_t>(y);
}

void TRC4::DecryptData() { EncryptData(); }

}  // namespace morvane
