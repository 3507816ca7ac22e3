#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "Reference.h"
#include "cipher/CpuLevel.h"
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

// The security level and the kernels' CPU level, which is held there for
// the test (a level the processor lacks is skipped).
class XorKeyStreamTest : public testing::TestWithParam<std::tuple<TSecurityLevel, TCpuLevel>> {
protected:
    void SetUp() override {
        if (!ForceCpuLevel(Cpu()))
            GTEST_SKIP() << "this processor runs " << CpuLevelName(DetectedCpuLevel()) << " at most";
    }
    void TearDown() override { ForceCpuLevel(std::nullopt); }

    TSecurityLevel Level() const { return std::get<0>(GetParam()); }
    TCpuLevel Cpu() const { return std::get<1>(GetParam()); }
};

std::string LevelsName(const testing::TestParamInfo<std::tuple<TSecurityLevel, TCpuLevel>>& info) {
    return test::LevelName(std::get<0>(info.param)) + "_" + std::string(CpuLevelName(std::get<1>(info.param)));
}

// The stream is drawn in pieces of random size, so it must also carry its
// position from one call to the next.
TEST_P(XorKeyStreamTest, EqualsTheGeneratorSteppedOneValueAtATime) {
    std::mt19937 gen(7);
    for (const std::string& password : Passwords()) {
        const std::size_t count = 3000;
        const Bytes expected = test::ReferenceKeyStream(password, Level(), count);

        TXorKeyStream stream(password, Level());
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

INSTANTIATE_TEST_SUITE_P(Levels, XorKeyStreamTest,
                         testing::Combine(testing::Values(slLow, slMedium, slHigh), testing::ValuesIn(CpuLevels)),
                         LevelsName);

// The tables and the states follow from the password: nothing of the stream
// outlives it. It is built in zeroed storage, so what is left after it is
// gone is what it did not clear.
TEST(XorKeyStreamLifetime, NothingOfTheStreamOutlivesIt) {
    alignas(TXorKeyStream) unsigned char storage[sizeof(TXorKeyStream)] = {};
    auto* stream = new (storage) TXorKeyStream("the stream's own secret", slHigh);
    Bytes data(1000, 0);
    stream->Apply(data.data(), data.size());
    const auto nonzero = [&] {
        return std::count_if(storage, storage + sizeof storage, [](auto b) { return b != 0; });
    };
    ASSERT_GT(nonzero(), static_cast<long>(sizeof storage / 4)) << "the stream holds its tables elsewhere";
    stream->~TXorKeyStream();
    EXPECT_EQ(nonzero(), 0);
}

// ---- Positions reached directly ------------------------------------------------

Bytes RandomBytes(std::mt19937& gen, std::size_t count) {
    Bytes bytes(count);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(gen());
    return bytes;
}

class XorKeyStreamAtTest : public XorKeyStreamTest {
protected:
    // The first `count` bytes of the stream, drawn by Apply with the
    // portable kernel (which the test above holds to the generator) in
    // pieces of random size, with ApplyAt calls between them, which must
    // not move it.
    Bytes Serial(TXorKeyStream& stream, std::size_t count, std::mt19937& gen) const {
        ForceCpuLevel(TCpuLevel::Portable);
        Bytes serial(count, 0);
        Bytes scratch(5000);
        for (std::size_t p = 0; p < count;) {
            const std::size_t piece = std::min<std::size_t>(count - p, gen() % 9000);
            stream.Apply(serial.data() + p, piece);
            p += piece;
            stream.ApplyAt(gen() % count, scratch.data(), gen() % scratch.size());
        }
        ForceCpuLevel(Cpu());
        return serial;
    }

    static Bytes XorOf(const Bytes& data, const Bytes& serial, std::size_t offset) {
        Bytes out = data;
        for (std::size_t i = 0; i < out.size(); ++i) out[i] ^= serial[offset + i];
        return out;
    }
};

// Offsets on either side of the password's turns, of the kernels' spans and
// of file chunks, and random ones; lengths from none to beyond a pipeline
// segment, odd ones among them. The data is random, so ApplyAt must XOR
// and not overwrite.
TEST_P(XorKeyStreamAtTest, EqualsTheSerialStreamAtAnyOffset) {
    constexpr std::size_t Length = 600 << 10;
    std::mt19937 gen(11);
    // Lengths whose turns fill the vector kernels' groups, and some that
    // leave a part of the last group unused, for each number of groups.
    std::vector<std::string> passwords = {"x", "pq", "abc", "seven77", std::string(64, '\xff')};
    for (std::size_t length : {26u, 31u, 32u, 33u, 52u, 63u}) passwords.push_back(RandomPassword(gen, length));
    for (const std::string& password : passwords) {
        TXorKeyStream stream(password, Level());
        const Bytes serial = Serial(stream, Length, gen);

        const std::size_t n = std::min<std::size_t>(password.size(), 64);
        std::vector<std::size_t> offsets = {0, 1, n - 1, n, n + 1, 3 * n + 2, 4095, 4096, 4097, 65535, 99999};
        for (std::size_t near : {32u, 64u, 128u, 256u, 512u})
            for (std::size_t o : {near - 1, near, near + 1, 5 * near - 3}) offsets.push_back(o);
        for (int i = 0; i < 40; ++i) offsets.push_back(gen() % (Length - 70000));
        const std::size_t lengths[] = {0,   1,   3,   15,  16,  17,  31,  32,   33,   63,   64,
                                       65,  95,  96,  97,  127, 128, 129, 182,  191,  192,  193,
                                       255, 256, 257, 300, 511, 512, 513, 1023, 4096, 4097, 65537};
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            const std::size_t offset = offsets[i];
            const std::size_t count = lengths[i % std::size(lengths)];
            const Bytes data = RandomBytes(gen, count);
            Bytes actual = data;
            stream.ApplyAt(offset, actual.data(), actual.size());
            ASSERT_EQ(actual, XorOf(data, serial, offset))
                << "offset " << offset << ", " << count << " bytes, password of " << n;
        }
        // Runs longer than a pipeline segment, at odd offsets and lengths.
        for (const auto& [offset, count] :
             {std::pair<std::size_t, std::size_t>{0, Length}, {77, 300001}, {262143, 262147}}) {
            const Bytes data = RandomBytes(gen, count);
            Bytes actual = data;
            stream.ApplyAt(offset, actual.data(), actual.size());
            ASSERT_EQ(actual, XorOf(data, serial, offset)) << "offset " << offset << ", " << count << " bytes";
        }
    }
}

// Far into the stream, where no serial run reaches: a run in one call equals
// the same run split at any point.
TEST_P(XorKeyStreamAtTest, FarPositionsAgreeWithThemselves) {
    std::mt19937 gen(12);
    for (const std::string password : {"x", "a longer password, of 37 characters!", "odd"}) {
        const TXorKeyStream stream(password, Level());
        for (const std::uint64_t offset : {1ull << 32, (1ull << 40) + 12345, (1ull << 63) + 3, ~0ull - (1u << 20)}) {
            Bytes whole(70001, 0);
            stream.ApplyAt(offset, whole.data(), whole.size());
            const std::size_t split = gen() % whole.size();
            Bytes parts(whole.size(), 0);
            stream.ApplyAt(offset, parts.data(), split);
            stream.ApplyAt(offset + split, parts.data() + split, parts.size() - split);
            ASSERT_EQ(whole, parts) << "offset " << offset << ", split at " << split;
        }
    }
}

// One stream, a segment per thread at once, as the file pipeline uses it.
TEST_P(XorKeyStreamAtTest, ThreadsOnSegmentsOfOneStream) {
    std::mt19937 gen(13);
    TXorKeyStream serialStream("segments of one stream", Level());
    const Bytes serial = Serial(serialStream, 1 << 20, gen);
    const TXorKeyStream stream("segments of one stream", Level());
    Bytes data(serial.size(), 0);
    std::vector<std::thread> threads;
    for (std::size_t begin = 0, end; begin < data.size(); begin = end) {
        end = std::min(data.size(), begin + 1 + gen() % (256 << 10));
        threads.emplace_back([&stream, &data, begin, end] { stream.ApplyAt(begin, data.data() + begin, end - begin); });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(data, serial);
}

INSTANTIATE_TEST_SUITE_P(Levels, XorKeyStreamAtTest,
                         testing::Combine(testing::Values(slLow, slMedium, slHigh), testing::ValuesIn(CpuLevels)),
                         LevelsName);

}  // namespace
}  // namespace morvane
