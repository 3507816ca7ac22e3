/*
 * Sets up RC4 from a password and XORs data with the key stream it yields. The table and both
 * indices carry over from one EncryptData call to the next, so data split over several calls gets
 * one continuous stream, and only SetupKey starts it again.
 */
#include "cipher/Rc4unit.h"

#include <cstddef>

namespace morvane {

void TRC4::SetupKey() {
    // Cleared first, so a refused empty password leaves EncryptData throwing instead of running on
    // the previous key.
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
        // The password repeats: with 3 characters, k runs 0, 1, 2, 0.
        if (++k == length) k = 0;
    }
    Keyed = true;
}

void TRC4::EncryptData() {
    if (!Keyed) throw ECryptoError("RC4 has no key set up");
    const std::size_t length = InputLength();
    if (length == 0) return;

    // The generator runs on a local copy so the state can live in
    // registers and cache without aliasing the data; it goes back at the end.
    std::uint32_t s[256];
    for (std::size_t n = 0; n < 256; ++n) s[n] = StateTable[n];
    std::uint32_t x = IndexX, y = IndexY;
    const std::uint8_t* in = DataBuffer;
    std::uint8_t* out = OutputPointer;
    for (std::size_t n = 0; n < length; ++n) {
        x = (x + 1) & 0xff;
        const std::uint32_t sx = s[x];
        y = (y + sx) & 0xff;
        const std::uint32_t sy = s[y];
        s[x] = sy;
        s[y] = sx;
        out[n] = static_cast<std::uint8_t>(in[n] ^ s[(sx + sy) & 0xff]);
    }
    for (std::size_t n = 0; n < 256; ++n) StateTable[n] = static_cast<std::uint8_t>(s[n]);
    IndexX = static_cast<std::uint8_t>(x);
    IndexY = static_cast<std::uint8_t>(y);
}

// XOR with the same stream undoes itself, provided SetupKey has restarted it.
void TRC4::DecryptData() { EncryptData(); }

}  // namespace morvane
