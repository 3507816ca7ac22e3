/*
 * Checks TCrypt, which XORs a file with a key stream made from a password and a security level.
 * The expected bytes come from test::ReferenceKeyStream, from a file of known answers or, for
 * files of several segments, from one serial TXorKeyStream. The common fixture supplies a
 * temporary folder, scripted dialogs and a component that does not ask for the password twice; the
 * verification tests switch that question on again. A run needs password, input and output set
 * before CryptFile. Missing settings are reported by a dialog and a result of false, I/O failures
 * and aborts by exceptions, and in both cases the tests look at what is left in the folder.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "Reference.h"
#include "ScriptedDialogs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FilePipeline.h"
#include "support/TempDir.h"
#include "xor/KeyStream.h"
#include "xor/XorFileCipher.h"

namespace morvane {
namespace {

using test::Bytes;
using test::ReadFile;
using test::ToHex;
using test::WriteFile;

// The tests compare these messages whole, so a change of wording in the component must be made
// here too.
const std::string NoPassword = "Must set a password in Component CryptIt.";
const std::string NoInput = "Must set an input file in Component CryptIt.";
const std::string NoOutput = "Must set an output file in Component CryptIt.";
const std::string SameFile = "Cannot overwrite InputFile.";
const std::string Mismatch = "Passwords did not match.";
const std::string InvalidInput = "Input file not valid.";

// The result has the length of a, and b must be at least as long. Taking a by value leaves the
// caller's data as it was.
Bytes Xor(Bytes a, const Bytes& b) {
    for (std::size_t i = 0; i < a.size(); ++i) a[i] ^= b[i];
    return a;
}

// A shorter string comes back unchanged.
std::string Cut64(const std::string& s) { return s.substr(0, 64); }

class XorFileCipherTest : public testing::Test {
protected:
    // Without this, each SetPassword would open an input box and need a scripted answer.
    XorFileCipherTest() { crypt.SetKeyValidation(false); }

    // Encrypts `input` (written as "in") into "out" and returns the output.
    Bytes Run(const Bytes& input, std::string_view password, TSecurityLevel level) {
        // The file must exist before SetInputFile, which refuses a name it cannot open and keeps
        // the old one.
        WriteFile(dir / "in", input);
        crypt.SetPassword(password);
        crypt.SetInputFile(dir / "in");
        crypt.SetOutputFile(dir / "out");
        crypt.SetSecurityLevel(level);
        EXPECT_TRUE(crypt.CryptFile());
        // A refusal shows up here with its message, which the false result alone would not give.
        // The list must be empty before the call.
        EXPECT_EQ(dialogs.errors, std::vector<std::string>{});
        return ReadFile(dir / "out");
    }

    // The key stream of the password `c` holds, seen through a file of zeros.
    Bytes StreamOf(TCrypt& c) {
        // Zero XOR a key byte is the key byte, so the output is the first 64 bytes of the stream.
        // This is how a test finds out which password the component holds.
        WriteFile(dir / "zeros", Bytes(64, 0));
        c.SetInputFile(dir / "zeros");
        c.SetOutputFile(dir / "stream");
        c.SetSecurityLevel(slLow);
        // An empty result means that CryptFile refused, for instance for want of a password.
        return c.CryptFile() ? ReadFile(dir / "stream") : Bytes{};
    }

    test::TempDir dir;
    // Must be declared before crypt, which is built from it: members are built in the order of
    // declaration and destroyed in reverse.
    test::ScriptedDialogs dialogs;
    TCrypt crypt{dialogs};
};

// ---- The output ------------------------------------------------------------

class XorFileCipherFileTest : public XorFileCipherTest,
                              public testing::WithParamInterface<std::tuple<TSecurityLevel, std::size_t, const char*>> {
};

// Sizes around the 4096-byte reads: the key stream must run on across them.
TEST_P(XorFileCipherFileTest, IsTheInputXorTheKeyStreamAndItsOwnInverse) {
    const auto [level, size, password] = GetParam();
    const Bytes input = test::RandomBytes(size, 3);

    const Bytes output = Run(input, password, level);
    // Compared as hex so that a failure prints readable text.
    EXPECT_EQ(ToHex(output), ToHex(Xor(input, test::ReferenceKeyStream(password, level, size))));

    // The output takes the place of the input and runs through the same password and level again.
    // As (a ^ k) ^ k is a, the original must come back, provided the second run starts its key
    // stream anew.
    std::filesystem::rename(dir / "out", dir / "in");
    crypt.SetInputFile(dir / "in");
    ASSERT_TRUE(crypt.CryptFile());
    EXPECT_EQ(ToHex(ReadFile(dir / "out")), ToHex(input));
}

INSTANTIATE_TEST_SUITE_P(LevelsSizesPasswords, XorFileCipherFileTest,
                         testing::Combine(testing::Values(slLow, slMedium, slHigh),
                                          testing::Values(0u, 1u, 4096u, 5000u, 3u * 4096u + 17u),
                                          testing::Values("x", "Morvane v2.0")),
                         [](const auto& info) {
                             // Test names may hold letters, digits and underscores, so the
                             // password is given by its length, as in Low_5000_PasswordOf12.
                             return test::LevelName(std::get<0>(info.param)) + "_" +
                                    std::to_string(std::get<1>(info.param)) + "_PasswordOf" +
                                    std::to_string(std::string_view(std::get<2>(info.param)).size());
                         });

TEST_F(XorFileCipherTest, KnownAnswers) {
    std::ifstream file(MORVANE_XOR_KNOWN_ANSWERS);
    ASSERT_TRUE(file) << MORVANE_XOR_KNOWN_ANSWERS;
    int cases = 0;
    for (std::string line; std::getline(file, line);) {
        // Blank lines and lines that begin with # are not cases and do not count towards the total
        // checked below.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string level, passwordHex, outputHex;
        fields >> level >> passwordHex >> outputHex;
        // Written in hex, so a password may hold any character code, blanks included.
        const Bytes password = test::FromHex(passwordHex);
        // Any word besides "low" and "medium" is taken as high.
        const TSecurityLevel sl = level == "low" ? slLow : level == "medium" ? slMedium : slHigh;
        // Two hex digits stand for a byte, so half their number is the length to encrypt. The
        // input is all zeros, which makes the output the key stream itself.
        const Bytes output = Run(Bytes(outputHex.size() / 2, 0), std::string(password.begin(), password.end()), sl);
        EXPECT_EQ(ToHex(output), outputHex) << level;
        ++cases;
    }
    // Keeps an empty or shortened file from passing without a single comparison.
    EXPECT_EQ(cases, 3);
}

TEST_F(XorFileCipherTest, LevelsShareOnlyTheFirstByte) {
    const Bytes low = Run(Bytes(16, 0), "Morvane", slLow);
    const Bytes medium = Run(Bytes(16, 0), "Morvane", slMedium);
    const Bytes high = Run(Bytes(16, 0), "Morvane", slHigh);
    // The first byte is drawn before a password character is used, so it follows from the seed
    // alone. From then on the levels take different numbers of generator steps: for the 'o', code
    // 111, low takes one and high takes 111.
    EXPECT_EQ(low[0], medium[0]);
    EXPECT_EQ(low[0], high[0]);
    // These hold for this password. Two levels may agree on a byte by chance for another one.
    EXPECT_NE(low[1], medium[1]);
    EXPECT_NE(low[1], high[1]);
    EXPECT_NE(medium[1], high[1]);
}

TEST_F(XorFileCipherTest, OnlyTheFirst64PasswordCharactersCount) {
    const std::string first64 = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+/";
    ASSERT_EQ(first64.size(), 64u);
    const Bytes input = test::RandomBytes(300);
    for (TSecurityLevel level : {slLow, slMedium, slHigh}) {
        const Bytes expected = Run(input, first64, level);
        // Characters beyond the 64th must change neither the seed nor the steps between the bytes.
        EXPECT_EQ(Run(input, first64 + "one", level), expected);
        EXPECT_EQ(Run(input, first64 + std::string(200, '\xff'), level), expected);
        // Shows that the 64th character still counts, so the cut does not come too early.
        EXPECT_NE(Run(input, first64.substr(0, 63), level), expected);
    }
}

// A character with code 0 makes no generator step, so the byte after it
// repeats the key byte before it.
TEST_F(XorFileCipherTest, ZeroCodeAtHighRepeatsTheKeyByte) {
    // The length is given explicitly, as a plain literal would end at its first zero character.
    const Bytes single = Run(Bytes(40, 0), std::string_view("\0", 1), slHigh);
    EXPECT_EQ(single, Bytes(40, single[0]));

    const Bytes three = Run(Bytes(40, 0), std::string_view("a\0b", 3), slHigh);
    // The zero is character 2 of 3, so it governs bytes 1, 4, 7 and so on, and each equals the
    // byte before it. Byte 2 comes after the 98 steps of 'b'.
    for (std::size_t i = 0; i + 1 < three.size(); i += 3) EXPECT_EQ(three[i + 1], three[i]) << "byte " << i + 1;
    EXPECT_NE(three[2], three[1]);
}

// Each run has its own buffer, files and generator: a second component run
// from inside the first one's progress report disturbs neither.
TEST_F(XorFileCipherTest, ComponentsDoNotShareState) {
    const Bytes input = test::RandomBytes(10000, 5);
    const Bytes other = test::RandomBytes(7000, 6);
    WriteFile(dir / "in", input);
    WriteFile(dir / "other", other);

    // Both components share the dialogs object, but each has its own settings.
    TCrypt second(dialogs);
    second.SetKeyValidation(false);
    second.SetPassword("second");
    second.SetInputFile(dir / "other");
    second.SetOutputFile(dir / "other.out");
    second.SetSecurityLevel(slHigh);

    crypt.SetPassword("first");
    crypt.SetInputFile(dir / "in");
    crypt.SetOutputFile(dir / "out");
    crypt.SetSecurityLevel(slMedium);
    bool ran = false;
    crypt.OnProgress = [&](std::uint64_t, std::uint64_t) {
        // The second run starts within a report of the first, while that one is still at work. The
        // flag keeps further reports from starting it again.
        if (!ran) ran = second.CryptFile();
    };
    ASSERT_TRUE(crypt.CryptFile());
    // Without this the test could pass although no report came and the two runs did not overlap.
    ASSERT_TRUE(ran);

    EXPECT_EQ(ReadFile(dir / "out"), Xor(input, test::ReferenceKeyStream("first", slMedium, input.size())));
    EXPECT_EQ(ReadFile(dir / "other.out"), Xor(other, test::ReferenceKeyStream("second", slHigh, other.size())));
}

TEST_F(XorFileCipherTest, ReportsProgressPerBlockAndStopsOnAbort) {
    // Two and a half buffers of the pipeline.
    constexpr std::uint64_t Buffer = TFilePipeline::DefaultBufferSize;
    // The half buffer at the end makes the last report differ from a multiple of the buffer size.
    const std::uint64_t size = 2 * Buffer + Buffer / 2;
    const Bytes input = test::RandomBytes(size);
    WriteFile(dir / "in", input);
    // An output that exists already, so the run has to replace it.
    WriteFile(dir / "out", {'o', 'l', 'd'});
    crypt.SetPassword("pw");
    crypt.SetInputFile(dir / "in");
    crypt.SetOutputFile(dir / "out");

    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
    crypt.OnProgress = [&](std::uint64_t done, std::uint64_t total) { reports.emplace_back(done, total); };
    ASSERT_TRUE(crypt.CryptFile());
    // One report per buffer, each with the bytes finished so far; the last gives the size itself
    // and not 3 * Buffer.
    EXPECT_EQ(reports,
              (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{Buffer, size}, {2 * Buffer, size}, {size, size}}));
    EXPECT_EQ(ReadFile(dir / "out"), Xor(input, test::ReferenceKeyStream("pw", slLow, input.size())))
        << "the key stream runs on across reads";

    // The first run replaced the old output, so it is put back to see whether an aborted run
    // leaves it alone.
    WriteFile(dir / "out", {'o', 'l', 'd'});
    crypt.OnProgress = [](std::uint64_t, std::uint64_t) { throw EAbort(); };
    // An exception from the report must pass through CryptFile to its caller and not turn into a
    // result of false.
    EXPECT_THROW(crypt.CryptFile(), EAbort);
    EXPECT_EQ(ReadFile(dir / "out"), (Bytes{'o', 'l', 'd'}));
    // No partly written file may stay behind under another name.
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"in", "out"}));
}

// Files of several pipeline segments on 1, 2 and 15 threads: the output is
// the input XOR one key stream run serially over the whole file, for every
// level and a few passwords, whether the segments run at once or in turn.
TEST_F(XorFileCipherTest, AnyThreadsGiveTheBytesOfOneSerialStream) {
    constexpr std::size_t Segment = TFilePipeline::DefaultBufferSize;
#if defined(__SANITIZE_THREAD__)
    const std::size_t sizes[] = {2 * Segment + 5};  // the sanitizer looks at the threads, not the sizes
#else
    // One byte short of a segment, just over one, and a file that spans four with a short last
    // one.
    const std::size_t sizes[] = {Segment - 1, Segment + 13, 3 * Segment + 4097};
#endif
    for (const char* password :
         {"x", "Morvane v2.0", "a password of more than sixty-four characters, so that it is cut"})
        for (TSecurityLevel level : {slLow, slMedium, slHigh})
            for (std::size_t size : sizes) {
                const Bytes input = test::RandomBytes(size, static_cast<std::uint32_t>(size));
                Bytes expected = input;
                // One call from position 0 on a single thread, made from a copy of the input, so
                // the expected bytes do not depend on how the pipeline divides the file.
                TXorKeyStream(Cut64(password), level).Apply(expected.data(), expected.size());
                for (unsigned threads : {1u, 2u, 15u}) {
                    SCOPED_TRACE(test::LevelName(level) + ", password " + password + ", size " + std::to_string(size) +
                                 ", " + std::to_string(threads) + " threads");
                    // Fifteen threads are more than the largest file has segments, so some may
                    // find nothing to do. The setting stays on the component, hence it is set
                    // before each run.
                    crypt.Threads = threads;
                    ASSERT_EQ(Run(input, password, level), expected);
                }
            }
}

// ---- Password verification -------------------------------------------------

struct VerifyCase {
    const char* name;
    // The new password passed to SetPassword; `entry` is what is typed into the box that asks for
    // it again.
    std::string value;
    std::optional<std::string> entry;  // std::nullopt: the box is cancelled
    // Whether the new password takes the place of the old one.
    bool accepted;
};

class XorFileCipherVerifyTest : public XorFileCipherTest, public testing::WithParamInterface<VerifyCase> {};

TEST_P(XorFileCipherVerifyTest, AsksOnceAndKeepsTheOldPasswordOnMismatch) {
    const VerifyCase& c = GetParam();
    // Set while the question is still switched off, so it opens no box and the count of prompts
    // below stays at one.
    crypt.SetPassword("old password");
    crypt.SetKeyValidation(true);
    // Must be queued before SetPassword, since the box opens within that call.
    dialogs.Answer(c.entry);

    crypt.SetPassword(c.value);

    ASSERT_EQ(dialogs.prompts.size(), 1u);
    EXPECT_EQ(dialogs.prompts[0].caption, "Verify Password");
    EXPECT_EQ(dialogs.prompts[0].prompt, "Enter key again for verification");
    EXPECT_EQ(dialogs.prompts[0].defaultValue, "");
    EXPECT_TRUE(dialogs.prompts[0].masked);
    // A mismatch is reported by a dialog, and so is a cancelled box unless the new password is
    // empty.
    EXPECT_EQ(dialogs.errors, c.accepted ? std::vector<std::string>{} : std::vector<std::string>{Mismatch});
    // StreamOf may add a message of its own below, and that one is to be checked alone.
    dialogs.errors.clear();

    // The component is asked for its stream and not for its password, so this checks which one it
    // really encrypts with.
    const std::string stored = c.accepted ? Cut64(c.value) : "old password";
    // An empty password can be accepted and stored, but then CryptFile refuses to run.
    if (stored.empty()) {
        EXPECT_TRUE(StreamOf(crypt).empty());
        EXPECT_EQ(dialogs.errors, std::vector<std::string>{NoPassword});
    } else {
        EXPECT_EQ(StreamOf(crypt), test::ReferenceKeyStream(stored, slLow, 64));
    }
}

// Cancel returns the box's default, the empty string. That differs from "secret" but equals an
// empty password, so EmptyCancelled is accepted. The comparison looks at the first 64 characters:
// "tail" and "other" behind 64 equal ones do not matter, while 63 against 64 of the same character
// do not match.
INSTANTIATE_TEST_SUITE_P(
    Flows, XorFileCipherVerifyTest,
    testing::Values(VerifyCase{"Equal", "secret", "secret", true}, VerifyCase{"OtherCase", "secret", "Secret", false},
                    VerifyCase{"Cancelled", "secret", std::nullopt, false},
                    VerifyCase{"EmptyCancelled", "", std::nullopt, true}, VerifyCase{"EmptyEntered", "", "", true},
                    VerifyCase{"EmptyMismatched", "", "x", false},
                    VerifyCase{"BothCutTo64", std::string(64, 'p') + "tail", std::string(64, 'p') + "other", true},
                    VerifyCase{"EntryLongerThanValue", std::string(63, 'p'), std::string(64, 'p'), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(XorFileCipherTest, FreshComponentVerifiesAndStartsWithNoPassword) {
    // A component of its own, because the fixture's constructor has already changed the setting
    // checked here.
    TCrypt fresh(dialogs);
    EXPECT_TRUE(fresh.KeyValidation());
    EXPECT_EQ(fresh.SecurityLevel(), slLow);
    EXPECT_EQ(fresh.InputFile(), "");

    dialogs.Answer("different");
    fresh.SetPassword("secret");
    EXPECT_EQ(dialogs.errors, std::vector<std::string>{Mismatch});
    dialogs.errors.clear();
    // The old password that a mismatch keeps is none at all in a new component, so the run is
    // refused.
    EXPECT_TRUE(StreamOf(fresh).empty());
    EXPECT_EQ(dialogs.errors, std::vector<std::string>{NoPassword});
}

// ---- Refusals --------------------------------------------------------------

struct RefusalCase {
    const char* name;
    std::string password;
    // False leaves the input file unset.
    bool input;
    std::string output;  // a name in the folder; "in" is the input itself
    std::string message;
};

class XorFileCipherRefusalTest : public XorFileCipherTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(XorFileCipherRefusalTest, ShowsTheFirstMissingSettingAndTouchesNothing) {
    const RefusalCase& c = GetParam();
    const Bytes input = test::RandomBytes(100);
    WriteFile(dir / "in", input);
    crypt.SetPassword(c.password);
    if (c.input) crypt.SetInputFile(dir / "in");
    if (!c.output.empty()) crypt.SetOutputFile(dir / c.output);

    EXPECT_FALSE(crypt.CryptFile());
    EXPECT_EQ(dialogs.errors, std::vector<std::string>{c.message});
    // A refused run must not have created an output, not even an empty one.
    EXPECT_EQ(dir.List(), std::vector<std::string>{"in"});
    EXPECT_EQ(ReadFile(dir / "in"), input);
}

// The cases also fix the order of the checks. The first has no password and names the input as
// output, and the password is what gets reported; the second lacks both files, and the input comes
// first.
INSTANTIATE_TEST_SUITE_P(InOrder, XorFileCipherRefusalTest,
                         testing::Values(RefusalCase{"Password", "", true, "in", NoPassword},
                                         RefusalCase{"InputFile", "pw", false, "", NoInput},
                                         RefusalCase{"OutputFile", "pw", true, "", NoOutput},
                                         RefusalCase{"SameFile", "pw", true, "in", SameFile}),
                         [](const auto& info) { return std::string(info.param.name); });

// Restores the working folder that a test changes.
class CurrentFolder {
public:
    CurrentFolder() : saved_(std::filesystem::current_path()) {}
    // The destructor also runs when an ASSERT leaves the test early, so the tests that follow
    // start in the usual folder.
    ~CurrentFolder() { std::filesystem::current_path(saved_); }

private:
    std::filesystem::path saved_;
};

struct SpellingCase {
    const char* name;
    // Called once "in" exists, since the link cases create their link to it.
    std::function<std::string(const test::TempDir&)> output;  // another name of dir/in
};

class XorFileCipherSameFileTest : public XorFileCipherTest, public testing::WithParamInterface<SpellingCase> {};

TEST_P(XorFileCipherSameFileTest, RefusesAnotherNameOfTheInput) {
    // Declared in the test body, so the process is out of the temporary folder before the
    // fixture's TempDir is destroyed.
    CurrentFolder restore;
    std::filesystem::current_path(dir.Path());
    const Bytes input = test::RandomBytes(100);
    WriteFile(dir / "in", input);
    const std::string output = GetParam().output(dir);
    // Listed after the other name is made, so a link belongs to the state that must not change.
    const auto before = dir.List();

    crypt.SetPassword("pw");
    crypt.SetInputFile(dir / "in");
    crypt.SetOutputFile(output);
    EXPECT_FALSE(crypt.CryptFile());
    EXPECT_EQ(dialogs.errors, std::vector<std::string>{SameFile});
    EXPECT_EQ(dir.List(), before);
    EXPECT_EQ(ReadFile(dir / "in"), input);
}

// The test makes no folder "sub", so the system cannot open the first spelling, and comparing the
// files behind the names would not be enough. The hard link is the opposite case: its path differs
// however it is tidied, and just the file behind it tells.
INSTANTIATE_TEST_SUITE_P(
    Spellings, XorFileCipherSameFileTest,
    testing::Values(SpellingCase{"DotComponents",
                                 [](const test::TempDir& d) { return d.Path().string() + "/./sub/../in"; }},
                    SpellingCase{"Relative", [](const test::TempDir&) { return std::string("in"); }},
                    SpellingCase{"HardLink",
                                 [](const test::TempDir& d) {
                                     std::filesystem::create_hard_link(d / "in", d / "link");
                                     return d / "link";
                                 }},
                    SpellingCase{"SymbolicLink",
                                 [](const test::TempDir& d) {
                                     std::filesystem::create_symlink(d / "in", d / "symlink");
                                     return d / "symlink";
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The input file --------------------------------------------------------

TEST_F(XorFileCipherTest, InputFileThatCannotBeOpenedKeepsTheOldOne) {
    WriteFile(dir / "first", {1, 2, 3});
    std::filesystem::create_directory(dir / "folder");
    crypt.SetInputFile(dir / "first");
    // A name with nothing behind it, a folder, and no name at all.
    for (const std::string& bad : {dir / "missing", dir / "folder", std::string()}) {
        dialogs.errors.clear();
        crypt.SetInputFile(bad);
        EXPECT_EQ(dialogs.errors, std::vector<std::string>{InvalidInput}) << bad;
        // The check happens when the name is set, so a bad one does not disturb the valid setting
        // before it.
        EXPECT_EQ(crypt.InputFile(), dir / "first");
    }
}

TEST_F(XorFileCipherTest, ReadOnlyInputIsNotValid) {
    if (::geteuid() == 0) GTEST_SKIP() << "root opens a read-only file for writing all the same";
    WriteFile(dir / "ro", {1, 2, 3});
    ::chmod((dir / "ro").c_str(), 0444);
    crypt.SetInputFile(dir / "ro");
    // Mode 0444 still allows reading, so the refusal shows that a valid input must be open to
    // writing too.
    EXPECT_EQ(dialogs.errors, std::vector<std::string>{InvalidInput});
    EXPECT_EQ(crypt.InputFile(), "");
}

TEST_F(XorFileCipherTest, LongPathsWithBlanksAreKeptWhole) {
    std::filesystem::path folder = dir.Path();
    // Six names of 27 characters, each with a slash, add 168, and the file name with its slash
    // adds 20. The temporary folder's own path has to supply the rest, which the ASSERT on the
    // length makes sure of.
    for (int i = 0; i < 6; ++i) folder /= "a folder name with blanks " + std::to_string(i);
    std::filesystem::create_directories(folder);
    const std::string in = (folder / "the source file.txt").string();
    const std::string out = (folder / "the encrypted file.bin").string();
    ASSERT_GT(in.size(), 200u);
    const Bytes input = test::RandomBytes(5000);
    WriteFile(in, input);

    crypt.SetPassword("pw");
    crypt.SetInputFile(in);
    crypt.SetOutputFile(out);
    EXPECT_EQ(crypt.InputFile(), in);
    ASSERT_TRUE(crypt.CryptFile());
    EXPECT_EQ(ReadFile(out), Xor(input, test::ReferenceKeyStream("pw", slLow, input.size())));
}

// ---- Failures during the run -----------------------------------------------

// Lowers the file size limit of this process for one scope; writes beyond it
// then fail with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // The default action of SIGXFSZ ends the process, and the test with it.
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        // Just the soft limit goes down. An ordinary user could not raise the hard limit again,
        // and the destructor has to restore the old value.
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    void (*oldHandler_)(int);
};

struct FailureCase {
    const char* name;
    std::function<void(const test::TempDir&, TCrypt&)> arrange;  // after input "in" and output "out" are set
    bool limitFileSize;
    // The ErrorCode expected from the exception: 2 with "File not found", 101 with "Disk full".
    int code;
    std::string message;
};

class XorFileCipherFailureTest : public XorFileCipherTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(XorFileCipherFailureTest, RaisesTheIoErrorAndLeavesTheOldOutput) {
    const FailureCase& c = GetParam();
    const Bytes old = {'o', 'l', 'd'};
    // At 20000 bytes the input is well over the limit of 8192 set below, so the limited run fails
    // after part of its output.
    WriteFile(dir / "in", test::RandomBytes(20000));
    WriteFile(dir / "out", old);
    crypt.SetPassword("pw");
    crypt.SetInputFile(dir / "in");
    crypt.SetOutputFile(dir / "out");
    crypt.SetSecurityLevel(slHigh);
    c.arrange(dir, crypt);
    // Listed after arrange, which removes the input in one of the cases.
    const auto before = dir.List();

    std::optional<FileSizeLimit> limit;
    // Set as late as this because it holds for the whole process: the 20000-byte input could not
    // be written under it.
    if (c.limitFileSize) limit.emplace(8192);
    try {
        const bool result = crypt.CryptFile();
        // Lifted before anything is reported, as the limit would also apply to a log file the test
        // program writes.
        limit.reset();
        ADD_FAILURE() << "CryptFile returned " << result;
    } catch (const EInOutError& e) {
        limit.reset();
        EXPECT_EQ(e.ErrorCode(), c.code);
        EXPECT_EQ(e.Message(), c.message);
    }
    // Shows that no partial output stays behind under another name.
    EXPECT_EQ(dir.List(), before);
    EXPECT_EQ(ReadFile(dir / "out"), old);
    // I/O failures reach the caller as exceptions alone, without a box.
    EXPECT_EQ(dialogs.errors, std::vector<std::string>{});
}

// Writes to /dev/full fail with ENOSPC and writes past the limit with EFBIG, and both must arrive
// as error 101. A missing output folder gives the same error 2 as a missing input.
INSTANTIATE_TEST_SUITE_P(
    Cases, XorFileCipherFailureTest,
    testing::Values(FailureCase{"InputGone", [](const test::TempDir& d, TCrypt&) { std::filesystem::remove(d / "in"); },
                                false, 2, "File not found"},
                    FailureCase{"OutputFolderMissing",
                                [](const test::TempDir& d, TCrypt& c) { c.SetOutputFile(d / "no such folder/out"); },
                                false, 2, "File not found"},
                    FailureCase{"DeviceFull", [](const test::TempDir&, TCrypt& c) { c.SetOutputFile("/dev/full"); },
                                false, 101, "Disk full"},
                    FailureCase{"FileSizeLimit", [](const test::TempDir&, TCrypt&) {}, true, 101, "Disk full"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvane
