// Two passes and a wipe on one file: passes share their source, a wipe
// waits for nobody and refuses a file that is being read, and a pass
// refuses a file that is being wiped.
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "job/FileJob.h"
#include "platform/rtl/FileLock.h"
#include "support/TempDir.h"
#include "wipe/Wipe.h"

namespace morvane {
namespace {

using test::Bytes;
using test::TempDir;

// The command line's wiper: the wipe routine in this process.
class TRoutineWiper final : public IWiper {
public:
    void Wipe(const std::string& path) override { WipeFile(path, 100); }
};

TJobSettings Settings() {
    TJobSettings s;
    s.Key = "a long password";
    return s;
}

class SharedSourceTest : public ::testing::TestWithParam<const char*> {
protected:
    const TCipherInfo& Cipher() const { return *FindCipher(GetParam()); }

    TempDir dir;
    const std::string source = dir / "plan.txt";
    const Bytes plain = test::RandomBytes(8 << 20, 3);
};

// One pass is held in its middle while another runs to its end and its wipe
// is tried: the wipe is refused, the source stays whole, and both outputs
// are what a pass alone gives.
TEST_P(SharedSourceTest, AWipeIsRefusedWhileAnotherPassReads) {
    test::WriteFile(source, plain);
    TFileJob reader(Cipher(), true, source, dir / "reader.out", Settings());
    std::promise<void> inside, release;
    bool held = false;
    reader.OnProgress = [&](std::uint64_t, std::uint64_t) {
        if (held) return;
        held = true;
        inside.set_value();
        release.get_future().wait();
    };
    std::exception_ptr readerError;
    std::thread first([&] {
        try {
            reader.Run();
        } catch (...) {
            readerError = std::current_exception();
        }
    });
    inside.get_future().wait();

    TRoutineWiper wiper;
    TFileJob wiping(Cipher(), true, source, dir / "wiping.out", Settings());
    wiping.WipeSource = true;
    wiping.Wiper = &wiper;
    try {
        wiping.Run();
        ADD_FAILURE() << "wiped a source that another pass reads";
    } catch (const EWipeInUseError& e) {
        EXPECT_EQ(e.Message(), source + " is in use");
    }
    release.set_value();
    first.join();
    ASSERT_FALSE(readerError);
    EXPECT_EQ(test::ReadFile(source), plain);
    EXPECT_EQ(test::ReadFile(dir / "reader.out"), test::ReadFile(dir / "wiping.out"));

    // Alone, the same job wipes.
    wiping.Run();
    EXPECT_FALSE(std::filesystem::exists(source));
}

TEST_P(SharedSourceTest, APassIsRefusedWhileTheSourceIsWiped) {
    test::WriteFile(source, plain);
    const TWipeFile wipe(source);  // holds the file from its opening on
    TFileJob job(Cipher(), true, source, dir / "out", Settings());
    try {
        job.Run();
        FAIL() << "read a file under a wipe";
    } catch (const EFileInUseError& e) {
        EXPECT_EQ(e.Message(), source + " is in use");
    }
    EXPECT_EQ(dir.List(), std::vector<std::string>{"plan.txt"});
}

INSTANTIATE_TEST_SUITE_P(Ciphers, SharedSourceTest, ::testing::Values("blowfish", "xor"));

}  // namespace
}  // namespace morvane
