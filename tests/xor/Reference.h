// The key stream stepped one generator value at a time, straight from its
// definition: the oracle for the jump-table stream and the source of the
// known answers.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/Random.h"
#include "support/TempDir.h"
#include "xor/KeyStream.h"

namespace morvane::test {

// At medium and high the password must not be empty, because code(k) indexes it.
inline Bytes ReferenceKeyStream(std::string_view password, TSecurityLevel level, std::size_t count) {
    if (password.size() > 64) password = password.substr(0, 64);
    const std::size_t n = password.size();
    auto code = [&](std::size_t k) { return static_cast<std::uint8_t>(password[k - 1]); };  // k from 1

    std::uint32_t sum = 0;
    // The position weighs each code, so order matters: "ab" gives 97 + 2 * 98 = 293, "ba" gives 98
    // + 2 * 97 = 292.
    for (std::size_t i = 1; i <= n; ++i) sum += static_cast<std::uint32_t>(i) * code(i);
    TRandom generator(static_cast<std::uint32_t>(std::nearbyint(static_cast<long double>(sum) * SeedFactor)));

    Bytes stream;
    std::uint32_t r = generator.Random(256);
    std::size_t k = 1;
    for (std::size_t i = 0; i < count; ++i) {
        // The byte is stored before k moves on, so the first one depends on the seed alone and the
        // second on character 2.
        stream.push_back(static_cast<std::uint8_t>(r));
        if (++k > n) k = 1;
        switch (level) {
            case slLow: r = generator.Random(256); break;
            case slMedium: {
                const auto m = static_cast<unsigned>(std::nearbyint(static_cast<long double>(code(k)) / SeedFactor));
                // Runs m + 1 times, so even code 0 draws once.
                for (unsigned j = 0; j <= m; ++j) r = generator.Random(256);
                break;
            }
            case slHigh:
                // Code 0 draws nothing here and r is repeated.
                for (unsigned j = 0; j < code(k); ++j) r = generator.Random(256);
                break;
        }
    }
    return stream;
}

inline std::string LevelName(TSecurityLevel level) {
    static const char* const names[] = {"Low", "Medium", "High"};
    // Indexed by the enumerator's value, so the order must follow slLow, slMedium, slHigh.
    return names[level];
}

}  // namespace morvane::test
