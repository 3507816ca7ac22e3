#include "cipher/idea/Idea.h"

#include <algorithm>

#include "cipher/ByteOrder.h"
#include "cipher/Dispatch.h"
#include "cipher/idea/IdeaDispatch.h"
#include "cipher/idea/IdeaLanes.h"
#include "cipher/modes/Chaining.h"
#include "platform/rtl/WipeMemory.h"

#if defined(__SSE2__)
#include "cipher/simd/Sse2.h"
#endif

namespace morvane {

namespace {

// One block, walking the 52 subkeys from the first: eight rounds, then the
// output transformation, which puts the middle words back. The block is
// the 64-bit word its eight bytes give in host order (as Chaining.h holds
// it); the words are read most significant byte first.
inline std::uint64_t IdeaWord(std::uint64_t block, const std::uint16_t* k) {
    block = BigEndian64(block);
    std::uint16_t x1 = static_cast<std::uint16_t>(block >> 48), x2 = static_cast<std::uint16_t>(block >> 32);
    std::uint16_t x3 = static_cast<std::uint16_t>(block >> 16), x4 = static_cast<std::uint16_t>(block);
    for (int round = 0; round < 8; ++round, k += 6) {
        const std::uint16_t a = TIDEA::Mul(x1, k[0]);
        const std::uint16_t b = static_cast<std::uint16_t>(x2 + k[1]);
        const std::uint16_t c = static_cast<std::uint16_t>(x3 + k[2]);
        const std::uint16_t d = TIDEA::Mul(x4, k[3]);
        const std::uint16_t e = TIDEA::Mul(a ^ c, k[4]);
        const std::uint16_t f = TIDEA::Mul(static_cast<std::uint16_t>((b ^ d) + e), k[5]);
        const std::uint16_t g = static_cast<std::uint16_t>(e + f);
        x1 = a ^ f;
        x2 = c ^ f;
        x3 = b ^ g;
        x4 = d ^ g;
    }
    block = std::uint64_t{TIDEA::Mul(x1, k[0])} << 48 | std::uint64_t{static_cast<std::uint16_t>(x3 + k[1])} << 32 |
            std::uint64_t{static_cast<std::uint16_t>(x2 + k[2])} << 16 | TIDEA::Mul(x4, k[3]);
    return BigEndian64(block);
}

inline void IdeaCipher(std::uint8_t* block, const std::uint16_t* k) {
    StoreBlock(block, IdeaWord(LoadBlock(block), k));
}

#if defined(__SSE2__)

// Eight blocks at a time: each 128-bit vector one group of eight.
struct IdeaSse2 : Sse2Lanes16 {
    static constexpr std::size_t Blocks = 8;
    static T Load(const std::uint8_t* p, int row) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * row));
    }
    static void Store(std::uint8_t* p, int row, T v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * row), v); }
};

#endif

constexpr std::uint16_t Neg(std::uint16_t v) { return static_cast<std::uint16_t>(0u - v); }

}  // namespace

// Where no vector kernel runs: eight side by side in SSE2 (baseline
// x86-64), the rest one by one.
std::size_t IdeaBlocksPortable(std::uint8_t* data, std::size_t count, const std::uint16_t* keys) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + IdeaSse2::Blocks <= count; i += IdeaSse2::Blocks) IdeaLanes<IdeaSse2, 1>(data + 8 * i, keys);
#endif
    for (; i < count; ++i) IdeaCipher(data + 8 * i, keys);
    return count;
}

TIDEA::TIDEA() { BlockSize = 8; }

TIDEA::~TIDEA() {
    WipeMemory(KeyBuffer, sizeof KeyBuffer);
    WipeMemory(EncryptKeys, sizeof EncryptKeys);
    WipeMemory(DecryptKeys, sizeof DecryptKeys);
}

void TIDEA::SetupKey() {
    // The whole buffer is cleared first: a short Key is followed by zeros,
    // never by the tail of an earlier, longer one.
    std::fill(std::begin(KeyBuffer), std::end(KeyBuffer), std::uint8_t{0});
    std::copy_n(FKey.Bytes(), std::min<std::size_t>(FKey.Length(), 16), KeyBuffer);
    ExpandKey();
    InvertKey();
}

void TIDEA::ExpandKey() {
    std::uint16_t* const ek = EncryptKeys;
    for (int i = 0; i < 8; ++i) ek[i] = LoadBE16(KeyBuffer + 2 * i);
    // Each further group of eight is the 128-bit key rotated left by 25 bits.
    for (int i = 8; i < 52; ++i) {
        const int r = i % 8;
        const std::uint16_t high = r < 7 ? ek[i - 7] : ek[i - 15];
        const std::uint16_t low = r < 6 ? ek[i - 6] : ek[i - 14];
        ek[i] = static_cast<std::uint16_t>((high & 0x7f) << 9 | low >> 7);
    }
}

void TIDEA::InvertKey() {
    const std::uint16_t* const ek = EncryptKeys;
    std::uint16_t* const dk = DecryptKeys;
    dk[0] = MulInv(ek[48]);
    dk[1] = Neg(ek[49]);
    dk[2] = Neg(ek[50]);
    dk[3] = MulInv(ek[51]);
    dk[4] = ek[46];
    dk[5] = ek[47];
    // The two additive subkeys change places in the inner rounds.
    for (int n = 1; n < RoundCount; ++n) {
        dk[6 * n] = MulInv(ek[48 - 6 * n]);
        dk[6 * n + 1] = Neg(ek[50 - 6 * n]);
        dk[6 * n + 2] = Neg(ek[49 - 6 * n]);
        dk[6 * n + 3] = MulInv(ek[51 - 6 * n]);
        dk[6 * n + 4] = ek[46 - 6 * n];
        dk[6 * n + 5] = ek[47 - 6 * n];
    }
    dk[48] = MulInv(ek[0]);
    dk[49] = Neg(ek[1]);
    dk[50] = Neg(ek[2]);
    dk[51] = MulInv(ek[3]);
}

void TIDEA::EncipherBlock() { IdeaCipher(BlockBuffer, EncryptKeys); }
void TIDEA::DecipherBlock() { IdeaCipher(BlockBuffer, DecryptKeys); }

void TIDEA::EncipherBlocks(std::uint8_t* data, std::size_t count) { RunBlocks<IdeaKernels>(data, count, EncryptKeys); }
void TIDEA::DecipherBlocks(std::uint8_t* data, std::size_t count) { RunBlocks<IdeaKernels>(data, count, DecryptKeys); }

void TIDEA::EncipherCBC(std::uint8_t* data, std::size_t count, std::uint8_t* reg) {
    ChainCBC(data, count, reg, [k = EncryptKeys](std::uint64_t v) { return IdeaWord(v, k); });
}

void TIDEA::EncipherCFB(std::uint8_t* data, std::size_t count, std::uint8_t* reg) {
    ChainCFB(data, count, reg, [k = EncryptKeys](std::uint64_t v) { return IdeaWord(v, k); });
}

}  // namespace morvane
