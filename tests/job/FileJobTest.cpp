// The file job for every cipher of the list: the forward pass, the
// read-back before a wipe, the wipe only after it, progress over both
// passes, and a stop that leaves nothing.
#include "job/FileJob.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "job/ReadBack.h"
#include "job/Verdict.h"
#include "platform/rtl/FilePipeline.h"
#include "support/Nobody.h"
#include "support/TempDir.h"
#include "wipe/Wipe.h"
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

// While either pass runs, nothing new has a name in the folder (readable by
// all), and another user cannot reach the output through this process's
// descriptors either.
TEST_P(FileJobTest, NoPlainTextIsReachableWhileTheJobRuns) {
    ::chmod(dir.Path().c_str(), 0755);
    // Progress comes after each buffer of a pass: let each pass have three.
    test::WriteFile(source, test::RandomBytes(2 * TFilePipeline::DefaultBufferSize + 1000, 3));
    TFileJob job(Cipher(), true, source, output, Settings(Cipher()));
    job.WipeSource = true;
    job.Wiper = &wiper;
    std::vector<std::vector<std::string>> seen;
    int opened = 0;
    job.OnProgress = [&](std::uint64_t done, std::uint64_t total) {
        if (done == total) return;
        seen.push_back(dir.List());
        if (!test::NobodyReason().empty()) return;
        std::vector<std::string> paths;
        const std::string fds = "/proc/" + std::to_string(::getpid()) + "/fd";
        for (const auto& e : std::filesystem::directory_iterator(fds)) paths.push_back(e.path().string());
        opened += test::OpenedByNobody(paths);
    };
    job.Run();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), std::vector<std::string>{"plan.txt"}) << "the output had a name before it was whole";
    EXPECT_EQ(seen.back(), (std::vector<std::string>{"plan.out", "plan.txt"})) << "the read-back made a file";
    EXPECT_EQ(opened, 0) << "another user opened a file through this process's descriptors";
}

// A FIFO as the source is read to its end (opened for reading only, the
// process is not its own writer) and the output is the data that came, in
// both directions. It is opened once: a reader that comes and goes before
// the pass lets the writer go on and find nobody (EPIPE), or, where the
// writer has already finished, leaves the pass waiting for one for ever.
TEST_P(FileJobTest, AFifoSourceIsOpenedOnceAndReadToItsEnd) {
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Opens too, or two closes in a row would come as one event.
    ASSERT_GE(::inotify_add_watch(watch, fifo.c_str(), IN_OPEN | IN_CLOSE_NOWRITE), 0);
    // Pours `bytes` into the FIFO while a job reads it; the read-only
    // closes of the FIFO meanwhile.
    const auto through = [&](const Bytes& bytes, bool encrypt, const std::string& to) {
        std::thread writer([&] {
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            for (std::size_t at = 0; fd >= 0 && at < bytes.size(); at += 1000)
                if (::write(fd, bytes.data() + at, std::min<std::size_t>(1000, bytes.size() - at)) < 0) break;
            if (fd >= 0) ::close(fd);
        });
        TFileJob(Cipher(), encrypt, fifo, to, Settings(Cipher())).Run();
        writer.join();
        int closes = 0;
        alignas(inotify_event) char events[4096];
        for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                inotify_event event;
                std::memcpy(&event, events + at, sizeof event);
                closes += (event.mask & IN_CLOSE_NOWRITE) != 0 ? 1 : 0;
                at += static_cast<ssize_t>(sizeof event + event.len);
            }
        }
        return closes;
    };
    test::WriteFile(source, plain);
    EXPECT_EQ(through(plain, true, output), 1);
    TFileJob(Cipher(), true, source, back, Settings(Cipher())).Run();
    EXPECT_EQ(test::ReadFile(output), test::ReadFile(back));

    const Bytes encrypted = test::ReadFile(output);
    const std::string decrypted = dir / "decrypted";
    EXPECT_EQ(through(encrypted, false, decrypted), 1);
    TFileJob(Cipher(), false, output, back, Settings(Cipher())).Run();
    EXPECT_EQ(test::ReadFile(decrypted), test::ReadFile(back));
    ::close(watch);
}

// A source that shrinks, grows or is written in place while it is read
// gives no output.
TEST_P(FileJobTest, ASourceThatChangesWhileItIsReadFails) {
    for (const char* change : {"shrinks", "grows", "is rewritten"}) {
        SCOPED_TRACE(change);
        test::WriteFile(source, test::RandomBytes(200 * 1024, 4));
        const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), past, 0), 0);  // so that a write now is later
        TFileJob job(Cipher(), true, source, output, Settings(Cipher()));
        bool changed = false;
        job.OnProgress = [&](std::uint64_t, std::uint64_t) {
            if (changed) return;
            changed = true;
            if (std::string(change) == "shrinks") {
                ASSERT_EQ(::truncate(source.c_str(), 100 * 1024), 0);
                return;
            }
            const int fd = ::open(source.c_str(), O_WRONLY | (std::string(change) == "grows" ? O_APPEND : 0));
            ASSERT_EQ(::write(fd, "more", 4), 4);
            ::close(fd);
        };
        try {
            job.Run();
            FAIL() << "a changing source passed";
        } catch (const ESourceChangedError& e) {
            EXPECT_EQ(e.Message(), source + " changed while it was read");
        }
        EXPECT_EQ(dir.List(), std::vector<std::string>{"plan.txt"});
    }
}

// An output that is no file (a device, a pipe) could never be read back:
// the wipe is refused before anything is written to it.
TEST_P(FileJobTest, AnOutputThatCannotBeReadBackIsRefusedBeforeThePass) {
    test::WriteFile(source, plain);
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& device : {std::string("/dev/null"), fifo}) {
        TFileJob job(Cipher(), true, source, device, Settings(Cipher()));
        job.WipeSource = true;
        job.Wiper = &wiper;
        try {
            job.Run();  // a FIFO without a reader would block the pass
            ADD_FAILURE() << device << " taken as an output to read back";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), device + " is not a regular file: a wipe needs an output file to read back");
        }
    }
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

// Decrypting and wiping: the output of a wrong password looks like random
// data and stops the wipe unless the caller confirms; so does a right
// password on a random plain text, which cannot be told apart.
TEST_P(FileJobTest, ADecryptionThatIsNotPlausibleWipesOnlyWhenConfirmed) {
    std::string text;
    while (text.size() < 20000) text += "Minutes of the meeting of the board, Tuesday. ";
    const Bytes random = test::RandomBytes(20000, 5);
    struct Case {
        const char* name;
        Bytes plain;
        bool wrongPassword;
        bool asked;  // the output looks random
    };
    const std::vector<Case> cases = {
        {"text, wrong password", Bytes(text.begin(), text.end()), true, true},
        {"random text, right password", random, false, true},
        {"text, right password", Bytes(text.begin(), text.end()), false, false},
    };
    for (const auto& c : cases) {
        for (const bool confirm : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (confirm ? ", confirmed" : ", declined"));
            test::WriteFile(back, c.plain);
            TFileJob(Cipher(), true, back, source, Settings(Cipher())).Run();
            TJobSettings settings = Settings(Cipher());
            if (c.wrongPassword) settings.Key = "not the password";
            TRecordingWiper recorder;
            TFileJob job(Cipher(), false, source, output, settings);
            job.WipeSource = true;
            job.Wiper = &recorder;
            int asked = 0;
            job.ConfirmWipeDespiteVerdict = [&](const TVerdict& verdict) {
                EXPECT_EQ(verdict.Kind, TVerdictKind::Random);
                ++asked;
                return confirm;
            };
            if (c.asked && !confirm) {
                EXPECT_THROW(job.Run(), EVerdictError);
            } else {
                job.Run();
            }
            EXPECT_EQ(asked, c.asked ? 1 : 0);
            EXPECT_EQ(recorder.wiped.size(), c.asked && !confirm ? 0u : 1u);
            EXPECT_TRUE(std::filesystem::exists(output));
            std::remove(output.c_str());
        }
    }
    // Nobody to ask: both files are kept.
    TJobSettings wrong = Settings(Cipher());
    wrong.Key = "not the password";
    TFileJob job(Cipher(), false, source, output, wrong);
    job.WipeSource = true;
    job.Wiper = &wiper;
    EXPECT_THROW(job.Run(), EVerdictError);
    EXPECT_TRUE(wiper.wiped.empty());
    EXPECT_TRUE(std::filesystem::exists(source) && std::filesystem::exists(output));
}

// After an encryption the caller may have the password typed again before
// the wipe: a mismatch or a cancel wipes nothing, and the output stays.
TEST_P(FileJobTest, APasswordTypedAgainMustMatchBeforeTheSourceOfAnEncryptionIsWiped) {
    struct Case {
        const char* name;
        std::optional<std::string> again;
        bool wiped;
    };
    const Case cases[] = {{"mismatch", std::string("job passwore"), false},
                          {"cancel", std::nullopt, false},
                          {"match", std::string("job password"), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteFile(source, plain);
        TRecordingWiper recorder;
        TFileJob job(Cipher(), true, source, output, Settings(Cipher()));
        job.WipeSource = true;
        job.Wiper = &recorder;
        int asked = 0;
        job.PasswordAgain = [&] {
            ++asked;
            return c.again;
        };
        try {
            job.Run();
            EXPECT_TRUE(c.wiped);
        } catch (const EPasswordMismatch& e) {
            EXPECT_STREQ(c.name, "mismatch");
            EXPECT_EQ(e.Message(), "The passwords did not match; the source file was not wiped.");
        } catch (const EWipeDeclined&) {
            EXPECT_STREQ(c.name, "cancel");
        }
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(recorder.wiped.size(), c.wiped ? 1u : 0u);
        EXPECT_TRUE(std::filesystem::exists(output));
    }
}

// A source the wipe would refuse (another hard link) is refused before the
// forward pass: no output is written, and nothing is wiped.
TEST_P(FileJobTest, ASourceThatCannotBeWipedIsRefusedFirst) {
    test::WriteFile(source, plain);
    ASSERT_EQ(::link(source.c_str(), (dir / "other name").c_str()), 0);
    TFileJob job(Cipher(), true, source, output, Settings(Cipher()));
    job.WipeSource = true;
    job.Wiper = &wiper;
    EXPECT_THROW(job.Run(), EWipeLinkedError);
    EXPECT_TRUE(wiper.wiped.empty());
    EXPECT_FALSE(std::filesystem::exists(output));
}

INSTANTIATE_TEST_SUITE_P(EveryCipher, FileJobTest, testing::ValuesIn([] {
                             std::vector<const TCipherInfo*> all;
                             for (const auto& c : Ciphers()) all.push_back(&c);
                             return all;
                         }()),
                         [](const auto& info) { return std::string(info.param->Name); });

// A fresh component with no IV in CBC or CFB would make a random one that
// nobody could learn: the job refuses it before anything is written.
TEST(FileJobIV, ChainedModesWithoutAnIVAreRefused) {
    TempDir dir;
    test::WriteFile(dir / "in", test::RandomBytes(100));
    for (const auto& cipher : Ciphers()) {
        if (cipher.Kind != TCipherKind::Block) continue;
        for (TCipherMode mode : {CBCMode, CFBMode}) {
            SCOPED_TRACE(std::string(cipher.Name) + " mode " + std::to_string(mode));
            TJobSettings settings = Settings(cipher);
            settings.Mode = mode;
            settings.IVector.clear();
            EXPECT_THROW(TFileJob(cipher, true, dir / "in", dir / "out", settings).Run(), Exception);
            EXPECT_FALSE(std::filesystem::exists(dir / "out"));
        }
    }
}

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
// Under a limit on the address space that leaves no room for the judge of
// a decryption, the job fails with the system's "Out of memory", as the
// pass itself does, and not with the run time's std::bad_alloc.
TEST(FileJobMemory, NoRoomForTheJudgeIsOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve terabytes of address space";
#endif
    TempDir dir;
    const std::string source = dir / "plan.des";
    test::WriteFile(source, test::RandomBytes(4096, 2));
    const TCipherInfo& des = *FindCipher("des");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // What the process has now, and half a MiB more: less than the judge's set of blocks.
        std::ifstream statm("/proc/self/statm");
        unsigned long pages = 0;
        statm >> pages;
        const rlim_t now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
        const rlimit limit{now + (512 << 10), now + (512 << 10)};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(3);
        int status = 1;
        try {
            TFileJob(des, false, source, dir / "plan", Settings(des)).Run();
        } catch (const EOutOfMemory& e) {
            status = e.Message() == "Out of memory" ? 0 : 1;
        } catch (...) {
            status = 2;
        }
        ::_exit(status);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: another message, 2: another exception, 3: no limit could be set";
    EXPECT_EQ(dir.List(), std::vector<std::string>{"plan.des"});
}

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
