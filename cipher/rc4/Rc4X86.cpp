// RC4 eight steps a run in x86-64 assembly. What C++ cannot say is the
// point of it: y and the output index are added as bytes, which wraps them
// at 256 with no masking (the registers' upper bits stay zero, since every
// value in the state is below 256), and the eight key-stream bytes are
// gathered by a byte load and a rotation each. Each step loads S[x + 1]
// for the next one after S[y] is written (y may be x + 1) and before S[x]
// is; x runs from a multiple of 8, so x + 0 to x + 7 are offsets from one
// register, and xn (x + 1) wraps as a byte before the last step.
#include "cipher/rc4/Rc4Dispatch.h"

namespace morvane {

// One step with the current S[x] in register T, the next one loaded into
// register N from S[x + 1] (NEXT bytes from xn), S[x] at X bytes from x.
// clang-format off
#define MORVANE_RC4_STEP(T, N, NEXT, X)              \
    "addb %b[" T "], %b[y]\n\t"                      \
    "movl (%[s],%[y],4), %k[ty]\n\t"                 \
    "movl %k[" T "], (%[s],%[y],4)\n\t"              \
    "movl " NEXT "(%[s],%[xn],4), %k[" N "]\n\t"     \
    "rorq $8, %[acc]\n\t"                            \
    "movl %k[ty], " X "(%[s],%[x],4)\n\t"            \
    "addb %b[" T "], %b[ty]\n\t"                     \
    "movb (%[s],%[ty],4), %b[acc]\n\t"
// clang-format on

void Rc4BlocksX86(std::uint32_t* s, std::uint32_t& x, std::uint32_t& y, std::uint32_t& sx, const std::uint8_t* in,
                  std::uint8_t* out, std::size_t blocks) {
    if (blocks == 0) return;
    std::uint64_t rx = x, rxn = x + 1, ry = y, t0 = sx, t1, ty, acc;
    const std::int64_t delta = out - in;
    // clang-format off
    asm volatile(
        ".p2align 4\n"
        "1:\n\t"
        MORVANE_RC4_STEP("t0", "t1", "0", "0")
        MORVANE_RC4_STEP("t1", "t0", "4", "4")
        MORVANE_RC4_STEP("t0", "t1", "8", "8")
        MORVANE_RC4_STEP("t1", "t0", "12", "12")
        MORVANE_RC4_STEP("t0", "t1", "16", "16")
        MORVANE_RC4_STEP("t1", "t0", "20", "20")
        MORVANE_RC4_STEP("t0", "t1", "24", "24")
        "addb $8, %b[xn]\n\t"
        MORVANE_RC4_STEP("t1", "t0", "-4", "28")
        "addb $8, %b[x]\n\t"
        "rorq $8, %[acc]\n\t"
        "xorq (%[in]), %[acc]\n\t"
        "movq %[acc], (%[in],%[delta],1)\n\t"
        "leaq 8(%[in]), %[in]\n\t"
        "decq %[blocks]\n\t"
        "jnz 1b\n\t"
        // The legacy registers for the four that take byte operations
        // measured a little faster than others.
        : [y] "+c"(ry), [t0] "+a"(t0), [t1] "=&b"(t1), [ty] "=&d"(ty), [acc] "=&r"(acc), [x] "+r"(rx),
          [xn] "+r"(rxn), [in] "+r"(in), [blocks] "+r"(blocks)
        : [s] "r"(s), [delta] "r"(delta)
        : "memory", "cc");
    // clang-format on
    x = static_cast<std::uint32_t>(rx);
    y = static_cast<std::uint32_t>(ry);
    sx = static_cast<std::uint32_t>(t0);
}

#undef MORVANE_RC4_STEP

}  // namespace morvane
