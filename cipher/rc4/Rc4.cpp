#include "cipher/rc4/Rc4.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "cipher/CpuLevel.h"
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

    // Single steps until x is a multiple of 8; from there eight steps at a
    // time take x to x + 7 with no wrap, as offsets from one register. On
    // x86-64 the assembly loop takes those runs, unless the level is held at
    // portable: that keeps the plain loop, the one other processors run.
    for (; n < length && x % 8 != 0; ++n) out[n] = static_cast<std::uint8_t>(in[n] ^ single());
#if defined(MORVANE_X86_KERNELS)
    if (CpuLevel() != TCpuLevel::Portable) {
        const std::size_t blocks = (length - n) / 8;
        Rc4BlocksX86(s, x, y, sx, in + n, out + n, blocks);
        n += 8 * blocks;
    }
#endif
    for (; n + 8 <= length; n += 8) {
        std::uint64_t k = 0;
        for (std::uint32_t b = 0; b < 7; ++b) k |= std::uint64_t{Step(s, x + b, x + b + 1, y, sx)} << (8 * b);
        k |= std::uint64_t{Step(s, x + 7, (x + 8) & 0xff, y, sx)} << 56;
        x = (x + 8) & 0xff;
        if constexpr (std::endian::native == std::endian::big) k = __builtin_bswap64(k);
        std::uint64_t d;
        std::memcpy(&d, in + n, 8);
        d ^= k;
        std::memcpy(out + n, &d, 8);
    }
    for (; n < length; ++n) out[n] = static_cast<std::uint8_t>(in[n] ^ single());
    IndexX = static_cast<std::uint8_t>(x - 1);
    IndexY = static_cast<std::uint8_t>(y);
}

void TRC4::DecryptData() { EncryptData(); }

}  // namespace morvane
