// Bitsliced DES in AVX2 registers, 256 blocks a batch (four 64-block groups
// side by side); compiled with AVX2 enabled and called only where the
// processor has it.
#include "cipher/des/DesSlice.h"

namespace morvane {

namespace {
using Lanes4 = std::uint64_t __attribute__((vector_size(32)));
}

void DesSliceAvx2(std::uint8_t* data, std::size_t batches, const TDesSliceKeys& keys, bool decrypt) {
    SliceRun<Lanes4>(data, batches, keys, decrypt);
}

}  // namespace morvane
