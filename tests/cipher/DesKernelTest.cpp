// The pieces of bitsliced DES on their own: each S-box circuit, of two-
// and of three-input gates, against its FIPS table on all 64 inputs, and
// the kernel template at every lane width, and with the three-input gates
// (spelt out here, one instruction each where AVX-512 builds them), against
// the portable one. The 8-lane instance is the one the AVX-512 file
// compiles; here it runs without AVX-512, so its logic is checked on any
// processor.
#include <gtest/gtest.h>

#include <random>

#include "cipher/des/DesSboxesTernary.h"
#include "cipher/des/DesSlice.h"
#include "support/TempDir.h"

namespace morvane::test {
namespace {

using Circuit = void (*)(std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t,
                         std::uint64_t&, std::uint64_t&, std::uint64_t&, std::uint64_t&);

struct CircuitSet {
    const char* name;
    Circuit box[8];
};

const CircuitSet CircuitSets[] = {
    {"two-input gates",
     {S1<std::uint64_t>, S2<std::uint64_t>, S3<std::uint64_t>, S4<std::uint64_t>, S5<std::uint64_t>, S6<std::uint64_t>,
      S7<std::uint64_t>, S8<std::uint64_t>}},
    {"three-input gates",
     {TernaryS1<std::uint64_t>, TernaryS2<std::uint64_t>, TernaryS3<std::uint64_t>, TernaryS4<std::uint64_t>,
      TernaryS5<std::uint64_t>, TernaryS6<std::uint64_t>, TernaryS7<std::uint64_t>, TernaryS8<std::uint64_t>}},
};

TEST(DesSboxes, EachCircuitComputesItsTable) {
    // Bit x of input word j is bit j of the 6-bit input x, first bit first:
    // one call covers all 64 inputs.
    std::uint64_t in[6] = {};
    for (int x = 0; x < 64; ++x)
        for (int j = 0; j < 6; ++j)
            if (x >> (5 - j) & 1) in[j] |= std::uint64_t{1} << x;
    for (const CircuitSet& set : CircuitSets) {
        for (int s = 0; s < 8; ++s) {
            // The outputs are XORed in: start from a pattern and take it off again.
            const std::uint64_t start = 0x0123456789abcdefull * static_cast<std::uint64_t>(s + 1);
            std::uint64_t out[4] = {start, ~start, start << 1, start >> 1};
            const std::uint64_t before[4] = {out[0], out[1], out[2], out[3]};
            set.box[s](in[0], in[1], in[2], in[3], in[4], in[5], out[0], out[1], out[2], out[3]);
            for (int x = 0; x < 64; ++x) {
                const int row = ((x >> 4) & 2) | (x & 1), column = (x >> 1) & 15;
                const int value = des::S[s][16 * row + column];
                for (int k = 0; k < 4; ++k)
                    ASSERT_EQ((out[k] ^ before[k]) >> x & 1, static_cast<std::uint64_t>(value >> (3 - k) & 1))
                        << set.name << ": S" << s + 1 << " input " << x << " output bit " << k + 1;
            }
        }
    }
}

using Lanes2 = std::uint64_t __attribute__((vector_size(16)));
using Lanes4 = std::uint64_t __attribute__((vector_size(32)));
using Lanes8 = std::uint64_t __attribute__((vector_size(64)));

// Masks of a made-up schedule: the kernels take any 0 / all-ones pattern.
void RandomMasks(TDesSliceKeys& keys, std::uint32_t seed) {
    std::mt19937 gen(seed);
    for (auto& round : keys)
        for (auto& bit : round) bit = gen() & 1 ? ~std::uint64_t{0} : 0;
}

template <class V, class Boxes = DesGateBoxes>
void ExpectPortableBytes(const char* name) {
    SCOPED_TRACE(name);
    TDesSliceKeys keys;
    RandomMasks(keys, 5);
    const std::size_t batches = 3;
    const Bytes data = RandomBytes(8 * SliceBlocks<V> * batches, 6);
    for (bool decrypt : {false, true}) {
        Bytes wide = data, narrow = data;
        SliceRun<V, Boxes>(wide.data(), batches, keys, decrypt);
        SliceRun<std::uint64_t>(narrow.data(), batches * SliceBlocks<V> / 64, keys, decrypt);
        EXPECT_EQ(wide, narrow) << (decrypt ? "decrypting" : "encrypting");
        EXPECT_NE(wide, data);
    }
}

TEST(DesSliceKernel, EveryWidthGivesThePortableBytes) {
    ExpectPortableBytes<Lanes2>("2 lanes");
    ExpectPortableBytes<Lanes4>("4 lanes, as the AVX2 kernel");
    ExpectPortableBytes<Lanes8>("8 lanes");
    ExpectPortableBytes<std::uint64_t, DesTernaryBoxes>("one lane and three-input gates, as the AVX-512 kernel has");
}

}  // namespace
}  // namespace morvane::test
