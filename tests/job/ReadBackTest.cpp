/*
 * Checks that CheckReadsBack accepts an output whose inverse pass yields the source's bytes, with
 * at most seven zero bytes after them, and throws otherwise. Each test hands it the source path
 * and a callable that feeds the inverse's bytes to a sink. Two tests run real DES passes there;
 * the others make up the bytes or throw. All of them list the directory afterwards, since the
 * check must leave no file of its own and remove neither source nor output.
 */
#include "job/ReadBack.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cipher/des/Des.h"
#include "platform/rtl/IoCodes.h"
#include "support/TempDir.h"

namespace morvane {
namespace {

using test::Bytes;
using test::TempDir;

const char* const Mismatch = "The output does not read back to the source; the source was not wiped";

// A DES pass into the file `to`, or into `sink` when one is given.
void RunDes(bool encrypt, TCipherMode mode, const std::string& from, const std::string& to,
            const TByteSink& sink = nullptr) {
    TDES des;
    des.SetInputType(SourceFile);
    des.SetInputFilePath(from);
    des.SetOutputFilePath(to);
    des.OutputSink = sink;
    // Key and IV are fixed so that two calls with the same mode and opposite directions undo each
    // other.
    des.SetKey("read back");
    des.SetCipherMode(mode);
    des.SetIVector("12345678");
    encrypt ? des.Encrypt(false) : des.Decrypt(false);
}

class ReadBackTest : public ::testing::Test {
protected:
    TempDir dir;
    const std::string source = dir / "source file";
    const std::string output = dir / "output file";
};

TEST_F(ReadBackTest, PassesForARealDesRoundTripInBothDirections) {
    for (const TCipherMode mode : {ECBMode, CBCMode, CFBMode}) {
        // 13 bytes end in a part block (16 once padded), 16 is whole blocks, 4101 ends five bytes
        // past 4096 and 70000 runs past 65536.
        for (const std::size_t size : {13u, 16u, 4096u + 5u, 70000u}) {
            SCOPED_TRACE(testing::Message() << "mode " << int(mode) << ", size " << size);
            test::WriteFile(source, test::RandomBytes(size, static_cast<std::uint32_t>(size)));
            // Encrypting: the decrypted output is the source and its padding.
            RunDes(true, mode, source, output);
            EXPECT_NO_THROW(
                CheckReadsBack(source, [&](const TByteSink& sink) { RunDes(false, mode, output, {}, sink); }));
            // Decrypting that output: re-encrypting gives it back.
            const std::string cipher = dir / "cipher";
            // The cipher text is the source of the next pass, so it moves away to free the output
            // path.
            ASSERT_EQ(std::rename(output.c_str(), cipher.c_str()), 0);
            RunDes(false, mode, cipher, output);
            EXPECT_NO_THROW(
                CheckReadsBack(cipher, [&](const TByteSink& sink) { RunDes(true, mode, output, {}, sink); }));
            EXPECT_EQ(dir.List(), (std::vector<std::string>{"cipher", "output file", "source file"}));
            std::remove(cipher.c_str());
        }
    }
}

TEST_F(ReadBackTest, FailsForATamperedOutput) {
    test::WriteFile(source, test::RandomBytes(1000));
    RunDes(true, ECBMode, source, output);
    Bytes out = test::ReadFile(output);
    // One flipped bit in bytes 496 to 503 garbles that ECB block alone; the length stays 1000, so
    // the contents must give the tampering away.
    out[500] ^= 1;
    test::WriteFile(output, out);
    try {
        CheckReadsBack(source, [&](const TByteSink& sink) { RunDes(false, ECBMode, output, {}, sink); });
        FAIL() << "a tampered output read back";
    } catch (const EReadBackError& e) {
        EXPECT_EQ(e.Message(), Mismatch);
    }
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"output file", "source file"}));
}

TEST_F(ReadBackTest, AllowsOnlyTheZeroPaddingOfABlock) {
    struct Case {
        std::size_t size;
        Bytes tail;       // appended to the source by the inverse
        std::size_t cut;  // bytes the inverse drops from the end
        bool passes;
    };
    // Seven zeros are the most that padding to 8 bytes can add, so eight fail. The sum need not be
    // a multiple of 8: 100 + 7 = 107 passes. With 65533 + 7, three zeros fall before offset 65536
    // and four after it.
    const std::vector<Case> cases = {
        {100, {}, 0, true},
        {100, Bytes(7, 0), 0, true},
        {65536, Bytes(7, 0), 0, true},  // the padding past a whole read chunk
        {65533, Bytes(7, 0), 0, true},  // the padding across a chunk boundary
        {0, Bytes(7, 0), 0, true},
        {100, Bytes(8, 0), 0, false},
        {65536, Bytes(70000, 0), 0, false},
        {100, {0, 0, 1}, 0, false},
        {100, {}, 1, false},
        {0, {1}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " + " << c.tail.size() << " - " << c.cut);
        const Bytes data = test::RandomBytes(c.size);
        test::WriteFile(source, data);
        // The made-up inverse never reads the output; the empty file is there for the directory
        // listing below.
        test::WriteFile(output, {});
        // The inverse's bytes come in pieces of 4096, as a pass gives them.
        auto inverse = [&](const TByteSink& sink) {
            Bytes back(data.begin(), data.end() - static_cast<std::ptrdiff_t>(c.cut));
            back.insert(back.end(), c.tail.begin(), c.tail.end());
            for (std::size_t at = 0; at < back.size(); at += 4096)
                sink(back.data() + at, std::min<std::size_t>(4096, back.size() - at));
        };
        if (c.passes) {
            EXPECT_NO_THROW(CheckReadsBack(source, inverse));
        } else {
            EXPECT_THROW(CheckReadsBack(source, inverse), EReadBackError);
        }
        EXPECT_EQ(dir.List(), (std::vector<std::string>{"output file", "source file"}));
    }
}

TEST_F(ReadBackTest, AFailingInverseStopsTheCheck) {
    test::WriteFile(source, {1, 2, 3});
    test::WriteFile(output, {});
    try {
        CheckReadsBack(source, [&](const TByteSink&) { RaiseIoError(ENOSPC, output); });
        FAIL() << "passed without reading back";
    } catch (const EReadBackError& e) {
        EXPECT_EQ(e.Message(), "The output could not be read back (Disk full); the source was not wiped");
    }
    // An I/O error comes out wrapped as EReadBackError with its cause in the message, but an abort
    // must pass through as EAbort, so that a stop is not reported as a failed check.
    EXPECT_THROW(CheckReadsBack(source, [](const TByteSink&) { throw EAbort(); }), EAbort);
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"output file", "source file"}));
}

}  // namespace
}  // namespace morvane
