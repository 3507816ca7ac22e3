#include "xor/KeyStream.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Random.h"

namespace morvane {

namespace {

// Entry k takes the generator k steps at once: Mul = a^k and Add =
// c(a^(k-1) + ... + 1), for every step count between two bytes (at most 82
// at slMedium, 255 at slHigh).
constexpr std::array<TGeneratorJump, 257> MakeJumpTable() {
    std::array<TGeneratorJump, 257> table{};
    for (std::size_t k = 1; k < table.size(); ++k)
        table[k] = {table[k - 1].Mul * TRandom::Multiplier,
                    table[k - 1].Add * TRandom::Multiplier + TRandom::Increment};
    return table;
}

constexpr std::array<TGeneratorJump, 257> JumpTable = MakeJumpTable();

// `first`, then `second`.
constexpr TGeneratorJump Then(TGeneratorJump first, TGeneratorJump second) {
    return {second.Mul * first.Mul, second.Mul * first.Add + second.Add};
}

// `jump` made `times` times over, by squaring.
constexpr TGeneratorJump Power(TGeneratorJump jump, std::uint64_t times) {
    TGeneratorJump result;
    for (; times != 0; times >>= 1, jump = Then(jump, jump))
        if ((times & 1) != 0) result = Then(result, jump);
    return result;
}

// Rounds to nearest, ties to even: the default rounding mode, which nothing in
// this process changes.
std::uint32_t RoundExtended(long double x) { return static_cast<std::uint32_t>(std::nearbyint(x)); }

}  // namespace

std::uint32_t SeedFromPassword(std::string_view password) {
    if (password.size() > MaxPasswordLength) password = password.substr(0, MaxPasswordLength);
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < password.size(); ++i)
        sum += static_cast<std::uint32_t>(i + 1) * static_cast<std::uint8_t>(password[i]);
    return RoundExtended(static_cast<long double>(sum) * SeedFactor);
}

unsigned StepsBetweenBytes(TSecurityLevel level, std::uint8_t code) {
    switch (level) {
        case slLow: return 1;
        case slMedium: return RoundExtended(static_cast<long double>(code) / SeedFactor) + 1;
        case slHigh: return code;
    }
    return 1;
}

TXorKeyStream::TXorKeyStream(std::string_view password, TSecurityLevel level)
    : length_(password.size() < MaxPasswordLength ? password.size() : MaxPasswordLength) {
    if (length_ == 0) throw Exception("Must set a password in Component CryptIt.");
    for (std::size_t i = 0; i < length_; ++i) {
        Row& row = rows_[i];
        row.mul[0] = 1;
        row.add[0] = 0;
        row.next[0] = static_cast<std::uint8_t>(i);
        for (std::size_t t = 1; t <= Lanes; ++t) {
            // Moving on to byte t brings the password index to i + t.
            row.next[t] = static_cast<std::uint8_t>((i + t) % length_);
            const TGeneratorJump& s =
                JumpTable[StepsBetweenBytes(level, static_cast<std::uint8_t>(password[row.next[t]]))];
            row.mul[t] = s.Mul * row.mul[t - 1];
            row.add[t] = s.Mul * row.add[t - 1] + s.Add;
        }
    }
    std::size_t index = 0;
    turn_ = Across(index, length_);
    first_ = SeedFromPassword(password) * TRandom::Multiplier + TRandom::Increment;
    state_ = first_;
}

void TXorKeyStream::Apply(std::uint8_t* data, std::size_t count) { Run(state_, index_, data, count); }

void TXorKeyStream::ApplyAt(std::uint64_t offset, std::uint8_t* data, std::size_t count) const {
    std::size_t index = 0;
    const TGeneratorJump jump =
        Then(Power(turn_, offset / length_), Across(index, static_cast<std::size_t>(offset % length_)));
    std::uint32_t state = jump.Mul * first_ + jump.Add;
    Run(state, index, data, count);
}

TGeneratorJump TXorKeyStream::Across(std::size_t& index, std::size_t count) const {
    TGeneratorJump jump;
    for (std::size_t t; count > 0; count -= t) {
        t = std::min(count, Lanes);
        jump = Then(jump, {rows_[index].mul[t], rows_[index].add[t]});
        index = rows_[index].next[t];
    }
    return jump;
}

void TXorKeyStream::Run(std::uint32_t& state, std::size_t& index, std::uint8_t* data, std::size_t count) const {
    for (; count >= Lanes; data += Lanes, count -= Lanes) {
        const Row& row = rows_[index];
        // All key bytes are made before the data is stored: a byte store
        // could change the row as far as the compiler knows.
        std::uint8_t key[Lanes];
        for (std::size_t t = 0; t < Lanes; ++t)
            key[t] = static_cast<std::uint8_t>((row.mul[t] * state + row.add[t]) >> 24);
        state = row.mul[Lanes] * state + row.add[Lanes];
        index = row.next[Lanes];
        for (std::size_t t = 0; t < Lanes; ++t) data[t] ^= key[t];
    }
    if (count > 0) {
        const Row& row = rows_[index];
        for (std::size_t t = 0; t < count; ++t)
            data[t] ^= static_cast<std::uint8_t>((row.mul[t] * state + row.add[t]) >> 24);
        state = row.mul[count] * state + row.add[count];
        index = row.next[count];
    }
}

}  // namespace morvane
