// The parts of the verdict: the structure statistic and its bound on false
// alarms, the distinct blocks of ECB, the first block of CBC and CFB, the
// long signatures, and libmagic missing.
#include "job/Verdict.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "job/Signatures.h"
#include "job/Structure.h"
#include "support/TempDir.h"

namespace morvane {
namespace {

using test::Bytes;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

TByteHistogram HistogramOf(const Bytes& b) {
    TByteHistogram h;
    h.Add(b.data(), b.size());
    return h;
}

// A libmagic that names nothing and always can; to judge without it.
class TSaysData final : public IFileMagic {
public:
    std::optional<std::string> Describe(const std::uint8_t*, std::size_t) override { return "data"; }
    std::string Problem() override { return {}; }
};

TVerdict Judge(TOutputLayout layout, const Bytes& bytes, IFileMagic& magic) {
    TOutputJudge judge(layout, magic);
    // In uneven pieces, as a pass might hand them over.
    for (std::size_t at = 0; at < bytes.size(); at += 1000)
        judge.Add(bytes.data() + at, std::min<std::size_t>(1000, bytes.size() - at));
    return judge.Verdict();
}

// The bound the threshold rests on: random bytes show b bits or more with
// a probability of at most 2^-b, at any length.
TEST(StructureTest, RandomBytesShowBBitsAtMostOnceIn2PowerB) {
    for (const std::size_t length : {8u, 40u, 1000u, 100000u}) {
        constexpr int Samples = 2000;
        std::vector<int> atLeast(8);
        double most = -1e9;
        for (int seed = 0; seed < Samples; ++seed) {
            const double bits = StructureBits(HistogramOf(test::RandomBytes(length, static_cast<std::uint32_t>(seed))));
            most = std::max(most, bits);
            for (int b = 0; b < 8; ++b) atLeast[b] += bits >= b;
        }
        for (int b = 1; b < 8; ++b)
            EXPECT_LE(atLeast[b], Samples * std::exp2(-b) * 1.3 + 5) << length << " bytes, " << b << " bits";
        EXPECT_LT(most, TOutputJudge::StructureThreshold) << length;
    }
}

TEST(StructureTest, TextZerosAndBinariesShowStructureFromFewBytes) {
    Bytes oneCharBlock = Text("A");
    oneCharBlock.resize(8);  // a one-byte file in ECB, with its padding
    Bytes utf8;
    while (utf8.size() < 200) Append(utf8, Text("café crème brûlée "));
    Bytes binary(4096);
    for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = i % 16 < 10 ? 0 : static_cast<std::uint8_t>(i * 7);
    struct Case {
        const char* name;
        Bytes bytes;
    } const cases[] = {
        {"28 characters of text", Text("Meet at the station at nine.")},
        {"a one-byte file and its padding", oneCharBlock},
        {"one block of zeros", Bytes(8, 0)},
        {"UTF-8 text", utf8},
        {"a binary with zeros", binary},
    };
    for (const auto& c : cases)
        EXPECT_GE(StructureBits(HistogramOf(c.bytes)), TOutputJudge::StructureThreshold) << c.name;
}

TEST(DistinctBlocksTest, EachBlockCountsOnceAcrossPiecesAndTheSetIsBounded) {
    Bytes data;
    for (int i = 0; i < 1000; ++i) {
        Append(data, Text("same8by!"));
        Append(data, Bytes(8, 0));
    }
    Append(data, Text("tail"));  // a partial block is left out
    TDistinctBlocks blocks;
    for (std::size_t at = 0; at < data.size(); at += 5)
        blocks.Add(data.data() + at, std::min<std::size_t>(5, data.size() - at));
    EXPECT_EQ(blocks.Sample().Count(), 16u);
    EXPECT_EQ(blocks.Sample().Counts()[0], 8u);

    TDistinctBlocks bounded;
    const Bytes random = test::RandomBytes(8 * (TDistinctBlocks::MaxBlocks + 100), 3);
    bounded.Add(random.data(), random.size());
    EXPECT_EQ(bounded.Sample().Count(), 8 * TDistinctBlocks::MaxBlocks);
}

// The check that a source of CBC or CFB was not written so: any repeated
// block of its first ones, at any distance, and nothing at all from a
// source that had none to give (a pipe, an empty file).
TEST(DistinctBlocksTest, RepeatsABlockFindsAnyRepeatAmongTheFirstBlocks) {
    const Bytes random = test::RandomBytes(8 * 1000, 4);
    Bytes far = random;
    std::memcpy(far.data() + far.size() - 8, far.data(), 8);
    Bytes near = random;
    std::memcpy(near.data() + 16, near.data() + 8, 8);
    const Bytes none;
    const struct {
        const char* name;
        const std::uint8_t* data;
        std::size_t size;
        bool repeats;
    } cases[] = {
        {"distinct blocks", random.data(), random.size(), false},
        {"the first block again at the end", far.data(), far.size(), true},
        {"one block twice in a row", near.data(), near.size(), true},
        {"a partial block only", random.data(), 7, false},
        {"no bytes, no storage", none.data(), none.size(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(RepeatsABlock(c.data, c.size), c.repeats) << c.name;
}

// In ECB a wrong key turns each repeated block of the plain text into one
// repeated garbage block: the bytes of the whole output are far from
// random, the distinct blocks are not.
TEST(VerdictTest, RepeatedGarbageBlocksAreRandomInEcb) {
    Bytes output;
    const Bytes garbage = test::RandomBytes(64, 5);
    for (int i = 0; i < 2000; ++i)
        output.insert(output.end(), garbage.begin() + (i % 8) * 8, garbage.begin() + (i % 8) * 8 + 8);
    Append(output, test::RandomBytes(2000, 6));
    TSaysData magic;
    EXPECT_GE(StructureBits(HistogramOf(output)), TOutputJudge::StructureThreshold);
    EXPECT_EQ(Judge(TOutputLayout::Blocks, output, magic).Kind, TVerdictKind::Random);
}

// CBC and CFB: the first block alone garbled, as a wrong IV gives, is random
// for that block; a byte order mark before a text fits.
TEST(VerdictTest, AFirstBlockUnlikeTheRestIsRandomAndNamesTheIv) {
    std::string text;
    while (text.size() < 5000) text += "the minutes of the meeting, read and approved. ";
    TSaysData magic;
    const TVerdict right = Judge(TOutputLayout::Chained, Text(text), magic);
    EXPECT_EQ(right.Kind, TVerdictKind::Plausible);

    Bytes garbled = Text(text);
    const Bytes block = test::RandomBytes(8, 9);
    std::copy(block.begin(), block.end(), garbled.begin());
    const TVerdict wrong = Judge(TOutputLayout::Chained, garbled, magic);
    EXPECT_EQ(wrong.Kind, TVerdictKind::Random);
    EXPECT_EQ(wrong.Reason, TVerdictReason::FirstBlock);
    EXPECT_EQ(Judge(TOutputLayout::Blocks, garbled, magic).Kind, TVerdictKind::Plausible) << "ECB has no IV";

    const Bytes marked = Text("\xEF\xBB\xBF" + text);
    EXPECT_EQ(Judge(TOutputLayout::Chained, marked, magic).Kind, TVerdictKind::Plausible);
}

TEST(SignaturesTest, LongSignaturesCountAndShortOnesDoNot) {
    const Bytes gzip = test::FromHex("1f8b0808000000000203");
    Bytes tar(512, 0);
    std::copy_n("ustar", 5, tar.begin() + 257);
    struct Case {
        const char* name;
        Bytes head;
        std::size_t startsBelow;
        bool strong;
    } const cases[] = {
        {"gzip", gzip, 8, true},
        {"gzip with a reserved flag", test::FromHex("1f8b08e8000000000203"), 8, false},
        {"gzip of another method", test::FromHex("1f8b0708000000000203"), 8, false},
        {"xz", test::FromHex("fd377a585a000004"), 8, true},
        {"zstd", test::FromHex("28b52ffd0458"), 8, true},
        {"png", test::FromHex("89504e470d0a1a0a"), 8, true},
        {"zlib, two bytes", test::FromHex("789c0000000000000000"), 8, false},
        {"tar anywhere", tar, 4096, true},
        {"tar, when it must vouch for the first block", tar, 8, false},
        {"cut short", test::FromHex("fd377a"), 8, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasStrongSignature(c.head.data(), c.head.size(), c.startsBelow), c.strong) << c.name;
}

// Without libmagic or its database nothing is plausible; random bytes are
// still random, since that needs no library.
TEST(FileMagicTest, AMissingLibraryOrDatabaseCannotTellAndNeverMakesPlausible) {
    TLibMagic missing("libmorvane-no-such-magic.so.1");
    std::string text;
    while (text.size() < 5000) text += "a line of plain text\n";
    EXPECT_FALSE(missing.Describe(Text(text).data(), text.size()));
    EXPECT_EQ(missing.Problem(), "libmorvane-no-such-magic.so.1 is not installed");
    const TVerdict v = Judge(TOutputLayout::Bytes, Text(text), missing);
    EXPECT_EQ(v.Kind, TVerdictKind::CannotTell);
    EXPECT_EQ(v.Reason, TVerdictReason::NoFileMagic);
    EXPECT_EQ(Explain(v), "the file type library is not available: libmorvane-no-such-magic.so.1 is not installed");
    EXPECT_EQ(Judge(TOutputLayout::Bytes, test::RandomBytes(5000), missing).Kind, TVerdictKind::Random);

    if (!TLibMagic::Process().Problem().empty()) GTEST_SKIP() << TLibMagic::Process().Problem();
    ::setenv("MAGIC", "/nonexistent/magic.mgc", 1);
    TLibMagic noDatabase(TLibMagic::Library);
    const std::string problem = noDatabase.Problem();
    ::unsetenv("MAGIC");
    EXPECT_EQ(problem, "the file type database of libmagic cannot be loaded");
    EXPECT_EQ(Judge(TOutputLayout::Bytes, Text(text), noDatabase).Kind, TVerdictKind::CannotTell);
}

TEST(FileMagicTest, NamesAreTheFirstClauseInPrintableCharacters) {
    EXPECT_EQ(FirstClause("gzip compressed data, was \"x\", from Unix"), "gzip compressed data");
    EXPECT_EQ(FirstClause("ASCII text"), "ASCII text");
    EXPECT_EQ(FirstClause("Sun disk label '\x01\x02' 24354 rpm"), "Sun disk label '' 24354 rpm");
    EXPECT_EQ(FirstClause(std::string(200, 'x')).size(), 60u);
}

}  // namespace
}  // namespace morvane
