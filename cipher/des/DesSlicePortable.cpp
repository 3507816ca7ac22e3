// Bitsliced DES on 64-bit words, 64 blocks a batch, for any processor.
#include "cipher/des/DesSlice.h"

namespace morvane {

void DesSlicePortable(std::uint8_t* data, std::size_t batches, const TDesSliceKeys& keys, bool decrypt) {
    SliceRun<std::uint64_t>(data, batches, keys, decrypt);
}

}  // namespace morvane
