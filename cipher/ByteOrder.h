// Byte order helpers shared by the ciphers and their kernels.
//
// A word copied from memory holds its bytes in host order; BigEndian* and
// LittleEndian* turn it into the value those bytes have when read most or
// least significant byte first (and back: each is its own inverse). Kernel
// files compiled for a wider level include this header too, so everything
// here has internal linkage: no copy built with those flags can stand in
// for the baseline one at link time.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace morvane {
namespace {

inline std::uint32_t BigEndian32(std::uint32_t v) {
    if constexpr (std::endian::native == std::endian::little) return __builtin_bswap32(v);
    return v;
}

inline std::uint64_t BigEndian64(std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(v);
    return v;
}

inline std::uint32_t LittleEndian32(std::uint32_t v) {
    if constexpr (std::endian::native == std::endian::big) return __builtin_bswap32(v);
    return v;
}

inline std::uint64_t LittleEndian64(std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::big) return __builtin_bswap64(v);
    return v;
}

inline std::uint32_t LoadBE32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return BigEndian32(v);
}

inline void StoreBE32(std::uint8_t* p, std::uint32_t v) {
    v = BigEndian32(v);
    std::memcpy(p, &v, 4);
}

inline std::uint32_t LoadLE32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return LittleEndian32(v);
}

inline void StoreLE32(std::uint8_t* p, std::uint32_t v) {
    v = LittleEndian32(v);
    std::memcpy(p, &v, 4);
}

inline std::uint16_t LoadBE16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

}  // namespace
}  // namespace morvane
