// Bitsliced DES in AVX-512 registers, 512 blocks a batch (eight 64-block
// groups side by side); compiled with AVX-512 enabled and called only where
// the processor has it. The same kernel as the AVX2 one, twice as wide, on
// the S-box circuits of three-input gates that vpternlogq computes in one
// instruction each (cipher/des/DesSboxesTernary.h).
#include "cipher/des/DesSboxesTernary.h"
#include "cipher/des/DesSlice.h"

namespace morvane {

namespace {
using Lanes8 = std::uint64_t __attribute__((vector_size(64)));
}

void DesSliceAvx512(std::uint8_t* data, std::size_t batches, const TDesSliceKeys& keys, bool decrypt) {
    SliceRun<Lanes8, DesTernaryBoxes>(data, batches, keys, decrypt);
}

}  // namespace morvane
