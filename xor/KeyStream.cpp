#include "xor/KeyStream.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/WipeMemory.h"
#include "xor/KeyStreamDispatch.h"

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

// The move of a vector kernel with up to `maxGroups` groups of `group` bytes
// for a password of `length`: the number of turns that wastes the fewest of
// the states it holds.
TKeyStreamTables::Advance PlanAdvance(std::size_t length, TGeneratorJump turn, std::size_t group,
                                      std::size_t maxGroups) {
    TKeyStreamTables::Advance best;
    for (std::size_t turns = 1; turns * length <= maxGroups * group; ++turns) {
        const std::size_t bytes = turns * length, groups = (bytes + group - 1) / group;
        if (best.groups == 0 || bytes * best.groups >= best.bytes * groups) best = {bytes, groups, Power(turn, turns)};
    }
    return best;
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

TXorKeyStream::TXorKeyStream(std::string_view password, TSecurityLevel level) {
    TKeyStreamTables& t = tables_;
    t.length = password.size() < MaxPasswordLength ? password.size() : MaxPasswordLength;
    if (t.length == 0) throw Exception("Must set a password in Component CryptIt.");
    // The jump from one byte to the next, by the password character there.
    std::array<TGeneratorJump, MaxPasswordLength> step;
    for (std::size_t i = 0; i < t.length; ++i)
        step[i] = JumpTable[StepsBetweenBytes(level, static_cast<std::uint8_t>(password[i]))];
    for (std::size_t i = 0; i < t.length; ++i) {
        TKeyStreamTables::Row& row = t.rows[i];
        row.mul[0] = 1;
        row.add[0] = 0;
        row.next[0] = static_cast<std::uint8_t>(i);
        for (std::size_t k = 1; k <= TKeyStreamTables::Lanes; ++k) {
            // Moving on to byte k brings the password index to i + k.
            row.next[k] = static_cast<std::uint8_t>((i + k) % t.length);
            const TGeneratorJump& s = step[row.next[k]];
            row.mul[k] = s.Mul * row.mul[k - 1];
            row.add[k] = s.Mul * row.add[k - 1] + s.Add;
        }
    }
    for (std::size_t i = 0; i < t.length; ++i)
        for (std::size_t v = 0; v < 4; ++v)
            for (std::size_t j = 0; j < TKeyStreamTables::Lanes / 4; ++j) {
                t.laneRows[i].mul[v][j] = t.rows[i].mul[4 * j + v];
                t.laneRows[i].add[v][j] = t.rows[i].add[4 * j + v];
            }
    std::size_t index = 0;
    turn_ = Across(index, t.length);
    t.advance32 = PlanAdvance(t.length, turn_, 32, TKeyStreamTables::MaxGroups32);
    t.advance64 = PlanAdvance(t.length, turn_, 64, TKeyStreamTables::MaxGroups64);
    first_ = SeedFromPassword(password) * TRandom::Multiplier + TRandom::Increment;
    state_ = first_;
}

TXorKeyStream::~TXorKeyStream() {
    WipeMemory(&tables_, sizeof tables_);
    WipeMemory(&turn_, sizeof turn_);
    WipeMemory(&first_, sizeof first_);
    WipeMemory(&index_, sizeof index_);
    WipeMemory(&state_, sizeof state_);
}

void TXorKeyStream::Apply(std::uint8_t* data, std::size_t count) { Run(state_, index_, data, count); }

void TXorKeyStream::ApplyAt(std::uint64_t offset, std::uint8_t* data, std::size_t count) const {
    std::size_t index = 0;
    const TGeneratorJump jump =
        Then(Power(turn_, offset / tables_.length), Across(index, static_cast<std::size_t>(offset % tables_.length)));
    std::uint32_t state = jump.Mul * first_ + jump.Add;
    Run(state, index, data, count);
}

TGeneratorJump TXorKeyStream::Across(std::size_t& index, std::size_t count) const {
    TGeneratorJump jump;
    for (std::size_t k; count > 0; count -= k) {
        k = std::min(count, TKeyStreamTables::Lanes);
        const TKeyStreamTables::Row& row = tables_.rows[index];
        jump = Then(jump, {row.mul[k], row.add[k]});
        index = row.next[k];
    }
    return jump;
}

void TXorKeyStream::Run(std::uint32_t& state, std::size_t& index, std::uint8_t* data, std::size_t count) const {
    for (const auto& kernel : Runnable<KeyStreamKernels>()) {
        const std::size_t done = kernel.Run(tables_, state, index, data, count);
        data += done;
        count -= done;
    }
}

std::size_t KeyStreamPortable(const TKeyStreamTables& tables, std::uint32_t& stateAt, std::size_t& indexAt,
                              std::uint8_t* data, std::size_t count) {
    constexpr std::size_t Lanes = TKeyStreamTables::Lanes;
    const std::size_t total = count;
    // In locals: the stores to data could change anything behind a
    // reference, as far as the compiler knows.
    std::uint32_t state = stateAt;
    std::size_t index = indexAt;
    for (; count >= Lanes; data += Lanes, count -= Lanes) {
        const TKeyStreamTables::Row& row = tables.rows[index];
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
        const TKeyStreamTables::Row& row = tables.rows[index];
        for (std::size_t t = 0; t < count; ++t)
            data[t] ^= static_cast<std::uint8_t>((row.mul[t] * state + row.add[t]) >> 24);
        state = row.mul[count] * state + row.add[count];
        index = row.next[count];
    }
    stateAt = state;
    indexAt = index;
    return total;
}

}  // namespace morvane
