// Blowfish in scalar code built for processors with BMI1 and BMI2, chosen
// with the AVX2 level: bextr and shrx take each S-box index out of a half
// in one instruction without copying it first, which leaves the rounds
// fewer instructions to issue. Several blocks go through the rounds
// together, since each round is a chain of dependent table loads.
#include <immintrin.h>

#include "cipher/blowfish/BlowfishDispatch.h"
#include "cipher/modes/Chaining.h"

namespace morvane {

namespace {

inline std::uint32_t LoadBE32(const std::uint8_t* p) {
    std::uint32_t v;
    __builtin_memcpy(&v, p, 4);
    return __builtin_bswap32(v);
}

inline void StoreBE32(std::uint8_t* p, std::uint32_t v) {
    v = __builtin_bswap32(v);
    __builtin_memcpy(p, &v, 4);
}

// The indices are taken as 64-bit words, which spares the compiler a
// zero extension of each before it addresses the table.
inline std::uint32_t F(std::uint32_t x, const std::uint32_t (*s)[256]) {
    const std::uint64_t w = x;
    return ((s[0][w >> 24] + s[1][_bextr_u64(w, 16, 8)]) ^ s[2][_bextr_u64(w, 8, 8)]) + s[3][w & 0xff];
}

template <std::size_t N, bool Encipher>
inline void Cipher(std::uint8_t* data, const std::uint32_t* p, const std::uint32_t (*s)[256]) {
    std::uint32_t l[N], r[N];
    for (std::size_t b = 0; b < N; ++b) {
        l[b] = LoadBE32(data + 8 * b) ^ p[Encipher ? 0 : 17];
        r[b] = LoadBE32(data + 8 * b + 4);
    }
    for (std::size_t i = 1; i < 17; i += 2) {
        const std::uint32_t p1 = p[Encipher ? i : 17 - i], p2 = p[Encipher ? i + 1 : 16 - i];
        for (std::size_t b = 0; b < N; ++b) r[b] ^= F(l[b], s) ^ p1;
        for (std::size_t b = 0; b < N; ++b) l[b] ^= F(r[b], s) ^ p2;
    }
    for (std::size_t b = 0; b < N; ++b) {
        StoreBE32(data + 8 * b, r[b] ^ p[Encipher ? 17 : 0]);
        StoreBE32(data + 8 * b + 4, l[b]);
    }
}

constexpr std::size_t Lanes = 8;

// One block enciphered in place as its two words (host order), the
// subkey joined to each half before F is ready, off the chain.
inline void EncipherWords(std::uint32_t& w0, std::uint32_t& w1, const std::uint32_t* p, const std::uint32_t (*s)[256]) {
    std::uint32_t l = __builtin_bswap32(w0) ^ p[0], r = __builtin_bswap32(w1);
    for (std::size_t i = 1; i < 17; i += 2) {
        r = (r ^ p[i]) ^ F(l, s);
        l = (l ^ p[i + 1]) ^ F(r, s);
    }
    w0 = __builtin_bswap32(r ^ p[17]);
    w1 = __builtin_bswap32(l);
}

template <bool Encipher>
std::size_t Run(std::uint8_t* data, std::size_t count, const std::uint32_t* p, const std::uint32_t (*s)[256]) {
    std::size_t i = 0;
    for (; i + Lanes <= count; i += Lanes) Cipher<Lanes, Encipher>(data + 8 * i, p, s);
    return i;
}

}  // namespace

void BlowfishCBCAvx2(std::uint8_t* data, std::size_t count, std::uint8_t* reg, const std::uint32_t* p,
                     const std::uint32_t (*s)[256]) {
    ChainCBC2(data, count, reg, [p, s](std::uint32_t& w0, std::uint32_t& w1) { EncipherWords(w0, w1, p, s); });
}

void BlowfishCFBAvx2(std::uint8_t* data, std::size_t count, std::uint8_t* reg, const std::uint32_t* p,
                     const std::uint32_t (*s)[256]) {
    ChainCFB2(data, count, reg, [p, s](std::uint32_t& w0, std::uint32_t& w1) { EncipherWords(w0, w1, p, s); });
}

std::size_t BlowfishEncipherAvx2(std::uint8_t* data, std::size_t count, const std::uint32_t* p,
                                 const std::uint32_t (*s)[256]) {
    return Run<true>(data, count, p, s);
}

std::size_t BlowfishDecipherAvx2(std::uint8_t* data, std::size_t count, const std::uint32_t* p,
                                 const std::uint32_t (*s)[256]) {
    return Run<false>(data, count, p, s);
}

}  // namespace morvane
