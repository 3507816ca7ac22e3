// The clock the core runs at now, for figures in cycles per byte where no
// cycle counter can be read (perf stat in a virtual machine, say): a chain
// of dependent additions, one cycle each on every x86-64 core, is timed on
// the wall clock. Prints the fastest of 200 short runs (4 ms each at 4 GHz)
// in GHz, since on a shared machine a run may lose part of its time slice
// to other processes. Pin it to the core the benchmark runs on; the clock
// moves with the load of the other cores, so read it just before and after.
// Built on x86-64 only.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>

namespace {

constexpr std::uint64_t Iterations = 2'000'000;
constexpr int Runs = 200;
constexpr int AddsPerIteration = 8;

double ChainGHz() {
    std::uint64_t x = 0, n = Iterations;
    const auto start = std::chrono::steady_clock::now();
    asm volatile(
        "1:\n\t"
        "add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\t"
        "add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\t"
        "dec %1\n\tjnz 1b"
        : "+r"(x), "+r"(n));
    const std::chrono::duration<double> s = std::chrono::steady_clock::now() - start;
    return static_cast<double>(Iterations * AddsPerIteration) / s.count() / 1e9;
}

}  // namespace

int main() {
    double best = 0;
    for (int run = 0; run < Runs; ++run) best = std::max(best, ChainGHz());
    std::printf("%.3f\n", best);
    return 0;
}
