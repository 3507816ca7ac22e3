// How much a sample of bytes departs from uniform random bytes, measured in
// bits so that the false alarms are bounded by the figure itself.
//
// Each measure is the difference between the sample's length as uniform
// random bytes (8 bits a byte) and its length under a mixture of byte
// models fixed in advance. For uniform random bytes a difference of b bits
// or more comes up with a probability of at most 2^-b, whatever the length
// of the sample, so a threshold in bits is a bound on false alarms.
#pragma once

#include <cstddef>
#include <cstdint>

#include "job/OutputSample.h"

namespace morvane {

// Bits by which the sample is shorter under the mixture than as random
// bytes; 0 or less for random data. The mixture: an adaptive order-0 model
// (Krichevsky-Trofimov), one byte value repeated, and text in the ASCII set
// or the 8-bit set, each followed by up to 7 zero bytes of padding.
double StructureBits(const TByteHistogram& sample);

// How a block of up to 8 bytes fits the byte frequencies of `rest`. A
// leading byte order mark counts as what it is.
struct TBlockFit {
    // log2 of how much likelier the block is under the rest's frequencies
    // than as random bytes; negative: the block is unlike the rest.
    double Likelihood;
    // -log2 of the probability that random bytes fit at least as well: b
    // bits of evidence that the block belongs to the rest.
    double Evidence;
};
TBlockFit FitOfBlock(const std::uint8_t* block, std::size_t size, const TByteHistogram& rest);

}  // namespace morvane
