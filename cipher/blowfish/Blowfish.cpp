/*
 * Blowfish key set-up, the component's block and chaining methods, and the portable kernels.
 * SetupKey builds the P-array and S-boxes from the initial tables and the password, then derives
 * the byte planes from the S-boxes. The block and chaining methods only read these tables, handing
 * runs of blocks to a dispatched kernel, so the set-up must be finished before they run.
 */
#include "cipher/blowfish/Blowfish.h"

#include <algorithm>

#include "cipher/Dispatch.h"
#include "cipher/blowfish/BlowfishDispatch.h"
#include "cipher/blowfish/BlowfishRounds.h"
#include "cipher/blowfish/BlowfishTables.h"
#include "cipher/modes/Chaining.h"
#include "platform/rtl/WipeMemory.h"

namespace morvane {

TBlowFish::TBlowFish() {
    BlockSize = 8;
    InitTables();
    SplitBoxes();
}

// The planes repeat the S-box contents byte by byte, so wiping SBoxes alone would leave the
// key-dependent values in memory.
TBlowFish::~TBlowFish() {
    WipeMemory(PArray, sizeof PArray);
    WipeMemory(SBoxes, sizeof SBoxes);
    WipeMemory(SBoxPlanes, sizeof SBoxPlanes);
}

void TBlowFish::SetupKey() {
    const std::size_t length = FKey.Length();
    if (length < MinKeyLength || length > MaxKeyLength) {
        if (Encrypting()) throw ECryptoError(BlowfishKeyLengthMessage);
        // Emptying the key makes the step below skip KeySchedule, so decryption runs on the
        // initial tables.
        FKey.SetLength(0);
    }
    // KeySchedule changes the tables in place, so each set-up must start from the initial values
    // or the previous key would mix into the new one.
    InitTables();
    if (!FKey.Empty()) KeySchedule();
    // Must follow KeySchedule, or the planes would disagree with SBoxes.
    SplitBoxes();
}

void TBlowFish::InitTables() {
    std::copy_n(InitialPArray, 18, PArray);
    std::copy_n(&InitialSBoxes[0][0], 4 * 256, &SBoxes[0][0]);
}

// Needs a key of 1 to MaxKeyLength bytes: the length is a divisor below and the local buffer is
// sized for the maximum. SetupKey ensures both.
void TBlowFish::KeySchedule() {
    const std::size_t length = FKey.Length();
    std::uint8_t key[MaxKeyLength + 1] = {};
    std::copy_n(FKey.Bytes(), length, key);
    // Each P word takes four key bytes, wrapping at the end. With 10 characters, j runs 0, 4, 8,
    // 2, 6, 0, and the word at j = 8 uses bytes 8, 9, 0 and 1.
    for (std::size_t i = 0, j = 0; i < 18; ++i, j = (j + 4) % length)
        PArray[i] ^= std::uint32_t{key[j]} << 24 | std::uint32_t{key[(j + 1) % length]} << 16 |
                     std::uint32_t{key[(j + 2) % length]} << 8 | key[(j + 3) % length];
    WipeMemory(key, sizeof key);

    // The pair starts at zero and is never reset: each encipherment takes the previous result as
    // input and runs on the tables as changed so far. The order is therefore fixed, 9 runs for P
    // and then 128 for each box.
    std::uint32_t l[1] = {0}, r[1] = {0};
    for (std::size_t i = 0; i < 18; i += 2) {
        BlowfishRounds<BlowfishShiftIndex, 1, true>(l, r, PArray, SBoxes);
        PArray[i] = l[0];
        PArray[i + 1] = r[0];
    }
    for (auto& box : SBoxes)
        for (std::size_t x = 0; x < 256; x += 2) {
            BlowfishRounds<BlowfishShiftIndex, 1, true>(l, r, PArray, SBoxes);
            box[x] = l[0];
            box[x + 1] = r[0];
        }
}

void TBlowFish::SplitBoxes() {
    // For the entry 0x11223344, planes 0 to 3 receive 0x11, 0x22, 0x33 and 0x44.
    for (std::size_t n = 0; n < 4; ++n)
        for (std::size_t x = 0; x < 256; ++x)
            for (std::size_t j = 0; j < 4; ++j)
                SBoxPlanes[n][j][x] = static_cast<std::uint8_t>(SBoxes[n][x] >> (24 - 8 * j));
}

void TBlowFish::EncipherBlock() { BlowfishLanes<BlowfishShiftIndex, 1, true>(BlockBuffer, PArray, SBoxes); }
void TBlowFish::DecipherBlock() { BlowfishLanes<BlowfishShiftIndex, 1, false>(BlockBuffer, PArray, SBoxes); }

void TBlowFish::EncipherBlocks(std::uint8_t* data, std::size_t count) {
    RunBlocks<BlowfishEncipherKernels>(data, count, PArray, SBoxes, SBoxPlanes);
}

void TBlowFish::DecipherBlocks(std::uint8_t* data, std::size_t count) {
    RunBlocks<BlowfishDecipherKernels>(data, count, PArray, SBoxes, SBoxPlanes);
}

// In CBC encryption each block needs the ciphertext before it, so the blocks of one chain cannot
// be enciphered side by side as in EncipherBlocks.
void TBlowFish::EncipherCBC(std::uint8_t* data, std::size_t count, std::uint8_t* reg) {
    Widest<BlowfishCBCKernels>().Run(data, count, reg, PArray, SBoxes);
}

void TBlowFish::EncipherCFB(std::uint8_t* data, std::size_t count, std::uint8_t* reg) {
    Widest<BlowfishCFBKernels>().Run(data, count, reg, PArray, SBoxes);
}

namespace {

// Eight blocks through the rounds together keep sixteen halves in flight,
// as many as the processor's registers and load units serve.
constexpr std::size_t Lanes = 8;

template <bool Encipher>
std::size_t PortableRun(std::uint8_t* data, std::size_t count, const std::uint32_t* p, TBlowfishBoxes s) {
    const std::size_t i = BlowfishRun<BlowfishShiftIndex, Lanes, Encipher>(data, count, p, s);
    // Finishes what the eight-lane run left. Of 19 blocks, 16 go through in lanes and the last 3
    // singly, from byte 128 on.
    return i + BlowfishRun<BlowfishShiftIndex, 1, Encipher>(data + 8 * i, count - i, p, s);
}

void EncipherWords(std::uint32_t& w0, std::uint32_t& w1, const std::uint32_t* p, TBlowfishBoxes s) {
    BlowfishEncipherWords<BlowfishShiftIndex>(w0, w1, p, s);
}

}  // namespace

std::size_t BlowfishEncipherPortable(std::uint8_t* data, std::size_t count, const std::uint32_t* p, TBlowfishBoxes s,
                                     TBlowfishPlanes) {
    return PortableRun<true>(data, count, p, s);
}

std::size_t BlowfishDecipherPortable(std::uint8_t* data, std::size_t count, const std::uint32_t* p, TBlowfishBoxes s,
                                     TBlowfishPlanes) {
    return PortableRun<false>(data, count, p, s);
}

void BlowfishCBCPortable(std::uint8_t* data, std::size_t count, std::uint8_t* reg, const std::uint32_t* p,
                         TBlowfishBoxes s) {
    ChainCBC2(data, count, reg, [p, s](std::uint32_t& w0, std::uint32_t& w1) { EncipherWords(w0, w1, p, s); });
}

void BlowfishCFBPortable(std::uint8_t* data, std::size_t count, std::uint8_t* reg, const std::uint32_t* p,
                         TBlowfishBoxes s) {
    ChainCFB2(data, count, reg, [p, s](std::uint32_t& w0, std::uint32_t& w1) { EncipherWords(w0, w1, p, s); });
}

}  // namespace morvane
