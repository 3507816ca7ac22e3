// RC5-32 over whole runs of blocks in vector registers, one lane per block,
// for TRC5's ECB runs and the decryption modes. Each kernel lives in a file
// of its own compiled for its level (Rc5Avx2.cpp, Rc5Avx512.cpp) and is
// called only where CpuLevel() allows; they exist where MORVANE_X86_KERNELS
// is defined. Each takes the longest run from the start of `data` that its
// lanes cover, runs it under the key table `s` for `rounds` rounds, and
// returns how many blocks it took; the caller does the rest.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane {

std::size_t Rc5EncipherAvx2(std::uint8_t* data, std::size_t count, const std::uint32_t* s, unsigned rounds);
std::size_t Rc5DecipherAvx2(std::uint8_t* data, std::size_t count, const std::uint32_t* s, unsigned rounds);
std::size_t Rc5EncipherAvx512(std::uint8_t* data, std::size_t count, const std::uint32_t* s, unsigned rounds);
std::size_t Rc5DecipherAvx512(std::uint8_t* data, std::size_t count, const std::uint32_t* s, unsigned rounds);

}  // namespace morvane
