// identify: every cipher, mode, rounds and level tried on the first MiB of
// real files finds the one each was made with, and none for a file that
// was not made with the password.
#include "job/Identify.h"

#include <gtest/gtest.h>

#include "job/FileJob.h"
#include "support/Kinds.h"
#include "support/TempDir.h"

namespace morvane {
namespace {

struct TMade {
    const char* Kind;
    const char* Cipher;
    TCipherMode Mode;
    std::uint8_t Rounds;
    TSecurityLevel Level;
};

// Each kind with another cipher, so that every cipher and mode is found.
// clang-format off
const TMade Made[] = {
    {"text",     "des",      ECBMode, 8,  slLow},
    {"indented", "idea",     CBCMode, 8,  slLow},
    {"tar",      "blowfish", CFBMode, 8,  slLow},
    {"elf",      "rc5",      ECBMode, 16, slLow},
    {"sqlite",   "rc5",      CBCMode, 20, slLow},
    {"zeros",    "rc4",      ECBMode, 8,  slLow},
    {"gzip",     "xor",      ECBMode, 8,  slMedium},
    {"xz",       "blowfish", ECBMode, 8,  slLow},
    {"zstd",     "xor",      ECBMode, 8,  slHigh},
    {"pdf",      "idea",     ECBMode, 8,  slLow},
    {"png",      "des",      ECBMode, 8,  slLow},
    {"manual",   "xor",      ECBMode, 8,  slLow},
};
// clang-format on

TJobSettings SettingsOf(const TMade& m) {
    TJobSettings s;
    s.Key = "correct horse";
    s.Mode = m.Mode;
    if (m.Mode != ECBMode) s.IVector = "vector!!";
    s.Rounds = m.Rounds;
    s.Level = m.Level;
    return s;
}

TEST(IdentifyTest, FindsTheCipherModeRoundsAndLevelOfEachKind) {
    if (!TLibMagic::Process().Problem().empty()) GTEST_SKIP() << TLibMagic::Process().Problem();
    const auto& kinds = test::TKinds::Get();
    test::TempDir dir;
    for (const auto& m : Made) {
        const TCipherInfo& cipher = *FindCipher(m.Cipher);
        SCOPED_TRACE(std::string(m.Kind) + " in " + m.Cipher);
        TFileJob(cipher, true, kinds.Path(m.Kind), dir / "file", SettingsOf(m)).Run();
        const TIdentification found = Identify(dir / "file", "correct horse", {});
        ASSERT_EQ(found.Plausible.size(), 1u) << (found.Plausible.empty() ? "" : Describe(found.Plausible[1]));
        const TCandidate& c = found.Plausible.front();
        TCandidate expected;
        expected.Cipher = &cipher;
        expected.Mode = m.Mode;
        expected.Rounds = m.Rounds;
        expected.Level = m.Level;
        EXPECT_EQ(Describe(c), Describe(expected));
        // In CBC and CFB the first block is garbage: a type whose magic is there goes unnamed.
        if (m.Mode == ECBMode && std::string(m.Kind) != "zeros") {
            EXPECT_FALSE(c.Verdict.LooksLike.empty());
        }
    }
}

TEST(IdentifyTest, SaysNoneFitsForRandomDataAWrongPasswordOrAFileNeverEncrypted) {
    const auto& kinds = test::TKinds::Get();
    test::TempDir dir;
    TMade tar{"tar", "blowfish", ECBMode, 8, slLow};
    TFileJob(*FindCipher("blowfish"), true, kinds.Path("tar"), dir / "tar.bf", SettingsOf(tar)).Run();
    EXPECT_TRUE(Identify(kinds.Path("random"), "correct horse", {}).Plausible.empty());
    EXPECT_TRUE(Identify(dir / "tar.bf", "another password", {}).Plausible.empty());

    const TIdentification plain = Identify(kinds.Path("text"), "correct horse", {});
    EXPECT_TRUE(plain.Plausible.empty());
    if (TLibMagic::Process().Problem().empty()) {
        EXPECT_EQ(plain.AsItIs.LooksLike, "ASCII text");
    }
}

TEST(IdentifyTest, AllRoundsFindsAnUncommonRoundCount) {
    if (!TLibMagic::Process().Problem().empty()) GTEST_SKIP() << TLibMagic::Process().Problem();
    test::TempDir dir;
    TMade m{"text", "rc5", CFBMode, 37, slLow};
    TFileJob(*FindCipher("rc5"), true, test::TKinds::Get().Path("text"), dir / "file", SettingsOf(m)).Run();
    EXPECT_TRUE(Identify(dir / "file", "correct horse", {}).Plausible.empty());
    TIdentifyOptions all;
    all.AllRounds = true;
    const auto found = Identify(dir / "file", "correct horse", all).Plausible;
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(Describe(found.front()), "rc5 cfb 37 rounds");
}

}  // namespace
}  // namespace morvane
