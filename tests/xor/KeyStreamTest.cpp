#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Reference.h"
#include "platform/rtl/Random.h"
#include "support/TempDir.h"
#include "xor/KeyStream.h"

namespace morvane {
namespace {

using test::Bytes;

TEST(XorGenerator, FirstDrawsFromStateZero) {
    TRandom generator(0);
    std::vector<std::uint32_t> draws;
    for (int i = 0; i < 6; ++i) draws.push_back(generator.Random(256));
    EXPECT_EQ(draws, (std::vector<std::uint32_t>{0, 8, 220, 51, 69, 171}));
}

std::string RandomPassword(std::mt19937& gen, std::size_t length) {
    std::string p(length, '\0');
    for (auto& c : p) c = static_cast<char>(gen() & 0xff);
    return p;
}

// The passwords the stream must get right: one character, the 64 that count,
// longer ones, codes 0 and 255, and random lengths in between.
std::vector<std::string> Passwords() {
    std::mt19937 gen(4);
    std::vector<std::string> passwords = {"x",    std::string(1, '\0'),    std::string(1, '\xff'),
                                          "a\0b", std::string(64, '\xff'), std::string(100, 'q')};
    for (std::size_t length : {2u, 7u, 63u, 64u, 65u, 200u}) passwords.push_back(RandomPassword(gen, length));
    for (int i = 0; i < 20; ++i) passwords.push_back(RandomPassword(gen, 1 + gen() % 80));
    return passwords;
}

class XorKeyStreamTest : public testing::TestWithParam<TSecurityLevel> {};

// The stream is drawn in pieces of random size, so it must also carry its
// position from one call to the next.
TEST_P(XorKeyStreamTest, EqualsTheGeneratorSteppedOneValueAtATime) {
    const TSecurityLevel level = GetParam();
    std::mt19937 gen(7);
    for (const std::string& password : Passwords()) {
        const std::size_t count = 3000;
        const Bytes expected = test::ReferenceKeyStream(password, level, count);

        TXorKeyStream stream(password, level);
        Bytes actual(count, 0);
        for (std::size_t p = 0; p < count;) {
            const std::size_t piece = std::min<std::size_t>(count - p, gen() % 700);
            stream.Apply(actual.data() + p, piece);
            p += piece;
        }
        ASSERT_EQ(test::ToHex(actual), test::ToHex(expected))
            << "password " << test::ToHex(Bytes(password.begin(), password.end()));
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, XorKeyStreamTest, testing::Values(slLow, slMedium, slHigh),
                         [](const auto& info) { return test::LevelName(info.param); });

}  // namespace
}  // namespace morvane
