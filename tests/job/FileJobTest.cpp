// The file job for every cipher of the list: the forward pass, the
// read-back before a wipe, the wipe only after it, progress over both
// passes, and a stop that leaves nothing.
#include "job/FileJob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "job/ReadBack.h"
#include "support/TempDir.h"
#include "xor/XorFileCipher.h"

namespace morvane {
namespace {

using test::Bytes;
using test::TempDir;

// Records what it is asked to destroy, and destroys nothing.
class TRecordingWiper final : public IWiper {
public:
    void Wipe(const std::string& path) override { wiped.push_back(path); }
    std::vector<std::string> wiped;
};

TJobSettings Settings(const TCipherInfo& cipher) {
    TJobSettings s;
    s.Key = "job password";
    if (cipher.Kind == TCipherKind::Block) {
        s.Mode = CBCMode;
        s.IVector = "vector!!";
    }
    s.Rounds = 12;
    s.Level = slHigh;
    return s;
}

class FileJobTest : public testing::TestWithParam<const TCipherInfo*> {
protected:
    const TCipherInfo& Cipher() const { return *GetParam(); }

    TempDir dir;
    const std::string source = dir / "plan.txt";
    const std::string output = dir / "plan.out";
    const std::string back = dir / "back.txt";
    const Bytes plain = test::RandomBytes(3 * 4096 + 13, 9);
    TRecordingWiper wiper;
};

// Without KeepSetup every run restarts from the key: the inverse job of a
// fresh component gives the source back (and the zero padding, in ECB/CBC).
TEST_P(FileJobTest, RunsTheForwardPassAndItsInverseGivesTheSourceBack) {
    test::WriteFile(source, plain);
    TFileJob(Cipher(), true, source, output, Settings(Cipher())).Run();
    EXPECT_NE(test::ReadFile(output), plain);
    TFileJob(Cipher(), false, output, back, Settings(Cipher())).Run();
    Bytes expected = plain;
    if (Cipher().Kind == TCipherKind::Block) expected.resize((plain.size() + 7) / 8 * 8, 0);
    EXPECT_EQ(test::ReadFile(back), expected);
}

TEST_P(FileJobTest, WipesOnlyAfterTheOutputReadsBackAndReportsBothPasses) {
    test::WriteFile(source, plain);
    TFileJob job(Cipher(), true, source, output, Settings(Cipher()));
    job.WipeSource = true;
    job.Wiper = &wiper;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
    job.OnProgress = [&](std::uint64_t done, std::uint64_t total) { reports.emplace_back(done, total); };
    job.Run();
    EXPECT_EQ(wiper.wiped, std::vector<std::string>{source});
    // The forward pass ends half way; the read-back (of the output, which
    // may be padded) ends the job.
    EXPECT_NE(std::find(reports.begin(), reports.end(), std::make_pair(plain.size(), 2 * plain.size())), reports.end());
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().first, reports.back().second);
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"plan.out", "plan.txt"})) << "the read-back copy is gone";
}

// An output that cannot hold the bytes (a device) does not read back.
TEST_P(FileJobTest, AnOutputThatDoesNotReadBackIsNotFollowedByAWipe) {
    test::WriteFile(source, plain);
    TFileJob job(Cipher(), true, source, "/dev/null", Settings(Cipher()));
    job.WipeSource = true;
    job.Wiper = &wiper;
    EXPECT_THROW(job.Run(), EReadBackError);
    EXPECT_TRUE(wiper.wiped.empty());
    EXPECT_EQ(test::ReadFile(source), plain);
}

TEST_P(FileJobTest, AStopLeavesNoOutputAndWipesNothing) {
    test::WriteFile(source, plain);
    TFileJob job(Cipher(), true, source, output, Settings(Cipher()));
    job.WipeSource = true;
    job.Wiper = &wiper;
    job.OnProgress = [](std::uint64_t, std::uint64_t) { throw EAbort(); };
    EXPECT_THROW(job.Run(), EAbort);
    EXPECT_TRUE(wiper.wiped.empty());
    EXPECT_EQ(dir.List(), std::vector<std::string>{"plan.txt"});
}

INSTANTIATE_TEST_SUITE_P(EveryCipher, FileJobTest, testing::ValuesIn([] {
                             std::vector<const TCipherInfo*> all;
                             for (const auto& c : Ciphers()) all.push_back(&c);
                             return all;
                         }()),
                         [](const auto& info) { return std::string(info.param->Name); });

// A window's own XOR component: its refusal is no failure of the job, and
// nothing is wiped.
TEST(FileJobXor, ARefusedRunOfTheCallersComponentWipesNothing) {
    TempDir dir;
    test::WriteFile(dir / "in", {'x'});
    struct : IDialogs {
        void ShowError(const std::string& m) override { shown.push_back(m); }
        std::string InputBox(const std::string&, const std::string&, const std::string& d, bool) override { return d; }
        std::vector<std::string> shown;
    } dialogs;
    TCrypt crypt(dialogs);
    crypt.SetKeyValidation(false);
    crypt.SetInputFile(dir / "in");
    crypt.SetOutputFile(dir / "out");
    TRecordingWiper wiper;
    TFileJob job(*FindCipher("xor"), true, dir / "in", dir / "out", {});
    job.WipeSource = true;
    job.Wiper = &wiper;
    EXPECT_FALSE(job.Run(crypt));
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{"Must set a password in Component CryptIt."});
    EXPECT_TRUE(wiper.wiped.empty());
}

// The list itself: one entry per cipher, each with its own extension, and a
// factory that makes the component its kind says.
TEST(CipherList, EveryCipherHasItsNameExtensionAndComponent) {
    std::vector<std::string> names, extensions;
    for (const auto& c : Ciphers()) {
        names.emplace_back(c.Name);
        extensions.emplace_back(c.Extension);
        EXPECT_EQ(FindCipher(c.Name), &c);
        EXPECT_EQ(c.Make == nullptr, c.Kind == TCipherKind::XorFile) << c.Name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"xor", "des", "idea", "blowfish", "rc4", "rc5"}));
    EXPECT_EQ(extensions, (std::vector<std::string>{".xor", ".des", ".idea", ".bf", ".rc4", ".rc5"}));
    EXPECT_EQ(FindCipher("aes"), nullptr);
}

// The list's key rule says what the components themselves refuse, so the
// command line can check a password before anything runs.
TEST(CipherList, KeyRefusalsAreTheComponentsOwn) {
    const Bytes block(8, 0x42);
    for (const auto& c : Ciphers()) {
        if (c.Make == nullptr) continue;
        for (std::size_t length : {0, 1, 7, 8, 16, 65, 66, 255})
            for (bool encrypt : {true, false}) {
                SCOPED_TRACE(std::string(c.Name) + " length " + std::to_string(length) + (encrypt ? " encrypt" : ""));
                auto cipher = c.Make(DefaultRounds);
                cipher->SetKey(std::string(length, 'k'));
                cipher->SetInputType(SourceByteArray);
                Bytes out(8);
                cipher->InputPointer = block.data();
                cipher->OutputPointer = out.data();
                cipher->SetInputLength(8);
                std::string refused;
                try {
                    encrypt ? cipher->Encrypt(false) : cipher->Decrypt(false);
                } catch (const ECryptoError& e) {
                    refused = e.Message();
                }
                EXPECT_EQ(refused, KeyRefusal(c, encrypt, length));
            }
    }
}

}  // namespace
}  // namespace morvane
