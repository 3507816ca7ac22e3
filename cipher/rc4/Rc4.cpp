#include "cipher/rc4/Rc4.h"

#include <cstddef>
#include <cstring>

#include "cipher/ByteOrder.h"
#include "cipher/Dispatch.h"
#include "cipher/rc4/Rc4Dispatch.h"
#include "platform/rtl/WipeMemory.h"

namespace morvane {

TRC4::~TRC4() {
    WipeMemory(StateTable, sizeof StateTable);
    WipeMemory(&IndexX, sizeof IndexX);
    WipeMemory(&IndexY, sizeof IndexY);
}

void TRC4::SetupKey() {
    Keyed = false;
    const std::size_t length = FKey.Length();
    if (length == 0) throw ECryptoError("RC4 needs a password of at least one character");

    IndexX = 0;
    IndexY = 0;
    for (std::size_t n = 0; n < 256; ++n) StateTable[n] = static_cast<std::uint32_t>(n);
    std::uint8_t j = 0;
    for (std::size_t n = 0, k = 0; n < 256; ++n) {
        j = static_cast<std::uint8_t>(j + StateTable[n] + FKey.Byte(k));
        const std::uint32_t t = StateTable[n];
        StateTable[n] = StateTable[j];
        StateTable[j] = t;
        if (++k == length) k = 0;
    }
    Keyed = true;
}

namespace {

// One step of the generator with x the index of this step and sx = S[x]
// already loaded. S[x + 1] is loaded for the next step as soon as S[y] has
// been written (y may be x + 1) and before S[x] is, so the next step's y
// need not wait for this step's last store. `ahead` is x + 1, with the
// wrap where there is one.
inline std::uint32_t Step(std::uint32_t* s, std::uint32_t x, std::uint32_t ahead, std::uint32_t& y, std::uint32_t& sx) {
    y = (y + sx) & 0xff;
    const std::uint32_t sy = s[y];
    s[y] = sx;
    const std::uint32_t next = s[ahead];
    s[x] = sy;
    const std::uint32_t out = s[(sx + sy) & 0xff];
    sx = next;
    return out;
}

}  // namespace

// Eight steps at a time take x to x + 7 with no wrap, as offsets from one
// register.
void Rc4BlocksPortable(std::uint32_t* s, std::uint32_t& x, std::uint32_t& y, std::uint32_t& sx, const std::uint8_t* in,
                       std::uint8_t* out, std::size_t blocks) {
    std::uint32_t rx = x, ry = y, rsx = sx;
    for (std::size_t n = 0; n < 8 * blocks; n += 8) {
        std::uint64_t k = 0;
        for (std::uint32_t b = 0; b < 7; ++b) k |= std::uint64_t{Step(s, rx + b, rx + b + 1, ry, rsx)} << (8 * b);
        k |= std::uint64_t{Step(s, rx + 7, (rx + 8) & 0xff, ry, rsx)} << 56;
        rx = (rx + 8) & 0xff;
        std::uint64_t d;
        std::memcpy(&d, in + n, 8);
        d ^= LittleEndian64(k);
        std::memcpy(out + n, &d, 8);
    }
    x = rx;
    y = ry;
    sx = rsx;
}

void TRC4::EncryptData() { Generate(DataBuffer, OutputPointer, InputLength()); }

void TRC4::StreamRun(bool, std::uint8_t* data, std::size_t length) { Generate(data, data, length); }

// in and out may be the same bytes: each is read before it is written.
void TRC4::Generate(const std::uint8_t* in, std::uint8_t* out, std::size_t length) {
    if (!Keyed) throw ECryptoError("RC4 has no key set up");
    if (length == 0) return;

    std::uint32_t* const s = StateTable;
    std::uint32_t x = (IndexX + 1u) & 0xff, y = IndexY;
    std::uint32_t sx = s[x];  // x is the next step's index, with S[x] loaded
    std::size_t n = 0;
    const auto single = [&] {
        const std::uint32_t k = Step(s, x, (x + 1) & 0xff, y, sx);
        x = (x + 1) & 0xff;
        return k;
    };

    // Single steps until x is a multiple of 8, then runs of eight through
    // the kernel of the level (cipher/rc4/Rc4Dispatch.h), then the rest.
    for (; n < length && x % 8 != 0; ++n) out[n] = static_cast<std::uint8_t>(in[n] ^ single());
    const std::size_t blocks = (length - n) / 8;
    Widest<Rc4Kernels>().Run(s, x, y, sx, in + n, out + n, blocks);
    n += 8 * blocks;
    for (; n < length; ++n) out[n] = static_cast<std::uint8_t>(in[n] ^ single());
    IndexX = static_cast<std::uint8_t>(x - 1);
    IndexY = static_cast<std::uint8_t>(y);
}

void TRC4::DecryptData() { EncryptData(); }

}  // namespace morvane
