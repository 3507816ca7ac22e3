// The verdict on real files of every kind, encrypted with every cipher and
// mode, then decrypted with the right settings and with a wrong password,
// mode, rounds, IV or level: a source is wiped only on a plausible verdict,
// and a plausible verdict is only ever given to the plain text itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "job/FileJob.h"
#include "support/Kinds.h"
#include "support/TempDir.h"

namespace morvane {
namespace {

using test::Bytes;

class TRecordingWiper final : public IWiper {
public:
    void Wipe(const std::string& path) override { wiped.push_back(path); }
    std::vector<std::string> wiped;
};

struct TCombo {
    const char* Cipher;
    TCipherMode Mode;
    TSecurityLevel Level;
};

// clang-format off
const TCombo Combos[] = {
    {"des", ECBMode, slLow}, {"des", CBCMode, slLow}, {"des", CFBMode, slLow},
    {"idea", ECBMode, slLow}, {"idea", CBCMode, slLow}, {"idea", CFBMode, slLow},
    {"blowfish", ECBMode, slLow}, {"blowfish", CBCMode, slLow}, {"blowfish", CFBMode, slLow},
    {"rc5", ECBMode, slLow}, {"rc5", CBCMode, slLow}, {"rc5", CFBMode, slLow},
    {"rc4", ECBMode, slLow},
    {"xor", ECBMode, slLow}, {"xor", ECBMode, slMedium}, {"xor", ECBMode, slHigh},
};
// clang-format on

TJobSettings Right(const TCombo& c) {
    TJobSettings s;
    s.Key = "correct horse";
    s.Mode = c.Mode;
    if (c.Mode != ECBMode) s.IVector = "vector!!";
    s.Rounds = 12;
    s.Level = c.Level;
    return s;
}

// Every way of getting the settings wrong that the combination allows.
std::vector<std::pair<std::string, TJobSettings>> Wrong(const TCipherInfo& cipher, const TCombo& c) {
    std::vector<std::pair<std::string, TJobSettings>> wrong;
    TJobSettings s = Right(c);
    s.Key = "Tr0ub4dor&3";
    wrong.emplace_back("wrong password", s);
    if (cipher.Kind == TCipherKind::Block) {
        for (const TCipherMode m : {ECBMode, CBCMode, CFBMode}) {
            if (m == c.Mode) continue;
            s = Right(c);
            s.Mode = m;
            s.IVector = m == ECBMode ? "" : "vector!!";
            wrong.emplace_back("wrong mode " + std::to_string(m), s);
        }
        if (c.Mode != ECBMode) {
            s = Right(c);
            s.IVector = "Xq3kP9aZ";
            wrong.emplace_back("wrong IV", s);
        }
    }
    if (cipher.HasRounds) {
        s = Right(c);
        s.Rounds = 8;
        wrong.emplace_back("wrong rounds", s);
    }
    if (cipher.HasLevel) {
        s = Right(c);
        s.Level = c.Level == slHigh ? slLow : slHigh;
        wrong.emplace_back("wrong level", s);
    }
    return wrong;
}

// What the right settings give: plausible, except for random bytes (which
// no judge can tell from a wrong key), a manual page in CBC and CFB (its
// first block, a heading in capitals, is too unlike the rest to vouch for
// itself) and the short text in CFB (21 bytes after its first block).
TVerdictKind ExpectedOfRight(const std::string& kind, const TCombo& c) {
    if (kind == "random") return TVerdictKind::Random;
    if (kind == "manual" && c.Mode != ECBMode) return TVerdictKind::CannotTell;
    if (kind == "short" && c.Mode == CFBMode) return TVerdictKind::CannotTell;
    return TVerdictKind::Plausible;
}

// libmagic's name of the plain file, as the verdict gives it.
std::string NameOf(const Bytes& plain) {
    const std::size_t n = std::min<std::size_t>(plain.size(), TOutputJudge::HeadSize);
    const auto name = TLibMagic::Process().Describe(plain.data(), n);
    return name && *name != "data" ? *name : "";
}

TEST(VerdictKindsTest, ASourceIsWipedOnlyWhenTheOutputIsPlausibleAndPlausibleMeansRight) {
    if (!TLibMagic::Process().Problem().empty()) GTEST_SKIP() << TLibMagic::Process().Problem();
    const auto& kinds = test::TKinds::Get();
    test::TempDir dir;
    const std::string encrypted = dir / "encrypted", output = dir / "output";
    for (const auto& kind : test::TKinds::Names()) {
        const Bytes plain = test::ReadFile(kinds.Path(kind));
        const std::string name = NameOf(plain);
        for (const auto& combo : Combos) {
            const TCipherInfo& cipher = *FindCipher(combo.Cipher);
            TFileJob(cipher, true, kinds.Path(kind), encrypted, Right(combo)).Run();
            Bytes padded = plain;
            if (cipher.Kind == TCipherKind::Block && combo.Mode != CFBMode) padded.resize((plain.size() + 7) / 8 * 8);

            auto cases = Wrong(cipher, combo);
            cases.insert(cases.begin(), {"right", Right(combo)});
            for (const auto& [what, settings] : cases) {
                SCOPED_TRACE(kind + ", " + combo.Cipher + " mode " + std::to_string(combo.Mode) + " level " +
                             std::to_string(combo.Level) + ": " + what);
                std::filesystem::remove(output);
                TRecordingWiper wiper;
                TFileJob job(cipher, false, encrypted, output, settings);
                job.WipeSource = true;
                job.Wiper = &wiper;
                try {
                    job.Run();
                } catch (const EVerdictError&) {
                }
                ASSERT_TRUE(job.Verdict());
                const TVerdict& v = *job.Verdict();
                EXPECT_EQ(wiper.wiped.size(), v.Plausible() ? 1u : 0u);
                if (v.Plausible()) {
                    EXPECT_EQ(test::ReadFile(output), padded) << "a plausible verdict on the wrong bytes";
                }
                if (what != "right") continue;
                EXPECT_EQ(v.Kind, ExpectedOfRight(kind, combo));
                if (v.Plausible()) {
                    EXPECT_EQ(v.LooksLike, name);
                }
            }
        }
    }
}

}  // namespace
}  // namespace morvane
