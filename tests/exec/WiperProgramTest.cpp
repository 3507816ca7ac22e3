#include "exec/WiperProgram.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "exec/Launcher.h"
#include "exec/RazeImage.h"
#include "platform/rtl/Exceptions.h"
#include "support/Nobody.h"
#include "support/Run.h"
#include "support/TempDir.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Sets an environment variable for one test and puts the old value back.
class TEnv {
public:
    TEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = ::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~TEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    TEnv(const TEnv&) = delete;
    TEnv& operator=(const TEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

class WiperProgramTest : public ::testing::Test {
protected:
    TempDir dir;
    TEnv runtime{"XDG_RUNTIME_DIR", dir.Path().c_str()};
};

TEST_F(WiperProgramTest, DeployPlacesAPrivateRunnableCopyAndRemoveTakesItAway) {
    TWiperProgram wiper;
    wiper.Deploy();
    const std::string path = wiper.Path();
    const std::string folder = fs::path(path).parent_path().string();
    EXPECT_EQ(fs::path(folder).parent_path(), dir.Path());
    EXPECT_TRUE(S_ISREG(ModeOf(path)));
    EXPECT_EQ(ModeOf(path) & 07777, 0700u);
    EXPECT_TRUE(S_ISDIR(ModeOf(folder)));
    EXPECT_EQ(ModeOf(folder) & 07777, 0700u);
    EXPECT_EQ(test::ReadFile(path), test::Bytes(RazeImage, RazeImage + RazeImageSize));
    EXPECT_EQ(test::Run(path, {"--help"}).Status, 0);

    wiper.Remove();
    EXPECT_EQ(wiper.Path(), "");
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(folder));
    wiper.Remove();  // again: nothing left to do, nothing raised
}

// Without a runtime folder the user's cache folder serves (made when
// missing), and without that the temporary folder.
TEST_F(WiperProgramTest, WithoutARuntimeFolderUsesTheCacheFolderThenTheTemporaryOne) {
    const TEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    const TEnv tmp("TMPDIR", dir.Path().c_str());
    const std::string cache = dir / "cache";
    std::string folder;
    {
        const TEnv cacheHome("XDG_CACHE_HOME", cache.c_str());
        TWiperProgram wiper;
        wiper.Deploy();
        folder = fs::path(wiper.Path()).parent_path().string();
        EXPECT_EQ(fs::path(folder).parent_path(), cache);
        EXPECT_EQ(ModeOf(cache) & 07777, 0700u);
        EXPECT_EQ(ModeOf(folder) & 07777, 0700u);
    }
    EXPECT_FALSE(fs::exists(folder));  // the destructor removes it

    const std::string plain = dir / "plain";
    test::WriteFile(plain, {'x'});
    const TEnv brokenCache("XDG_CACHE_HOME", plain.c_str());
    TWiperProgram wiper;
    wiper.Deploy();
    EXPECT_EQ(fs::path(wiper.Path()).parent_path().parent_path(), dir.Path());
}

// A folder on a file system mounted noexec cannot run the program: the next place serves.
TEST_F(WiperProgramTest, PassesOverAPlaceMountedNoexec) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    const std::string noexec = dir / "noexec";
    fs::create_directory(noexec);
    const auto mounted = test::Run("/usr/bin/mount", {"-t", "tmpfs", "-o", "noexec,size=4m", "tmpfs", noexec});
    if (mounted.Status != 0) GTEST_SKIP() << "cannot mount a tmpfs here: " << mounted.Err;
    {
        const TEnv runtime("XDG_RUNTIME_DIR", noexec.c_str());
        const TEnv cache("XDG_CACHE_HOME", (dir / "cache").c_str());
        TWiperProgram wiper;
        wiper.Deploy();
        EXPECT_EQ(fs::path(wiper.Path()).parent_path().parent_path(), dir / "cache");
        EXPECT_EQ(test::Run(wiper.Path(), {"--help"}).Status, 0);
        EXPECT_TRUE(fs::is_empty(noexec)) << "nothing is left on the noexec mount";
    }
    EXPECT_EQ(test::Run("/usr/bin/umount", {noexec}).Status, 0);
}

TEST_F(WiperProgramTest, TwoInstancesDoNotDisturbEachOther) {
    TWiperProgram first, second;
    first.Deploy();
    second.Deploy();
    EXPECT_NE(fs::path(first.Path()).parent_path(), fs::path(second.Path()).parent_path());
    const std::string kept = second.Path();
    first.Remove();
    EXPECT_EQ(test::Run(kept, {"--help"}).Status, 0);
}

// What a killed instance left goes at the next start: a private folder of
// the program's form, this user's, that no running instance holds, with
// this user's raze in it. A running instance's copy stays, and so does
// anything that is not such a copy.
TEST_F(WiperProgramTest, DeployRemovesTheCopiesKilledInstancesLeft) {
    const auto leave = [this](const std::string& name, mode_t mode, const std::vector<std::string>& files) {
        const std::string folder = dir / name;
        fs::create_directory(folder);
        for (const auto& f : files) test::WriteFile(folder + "/" + f, {'x'});
        ::chmod(folder.c_str(), mode);
        return folder;
    };
    const std::string stale = leave("morvane-k1ll3d", 0700, {"raze"});
    const std::string crowded = leave("morvane-k1ll3e", 0700, {"raze", "notes"});
    const std::string open = leave("morvane-k1ll3f", 0755, {"raze"});
    const std::string otherName = leave("morvane-K1LL3D", 0700, {"raze"});
    const std::string noProgram = leave("morvane-k1ll3g", 0700, {"other"});
    TWiperProgram running;
    running.Deploy();
    const std::string live = running.Path();
    std::string nobodys;
    if (test::NobodyReason().empty()) {
        nobodys = leave("morvane-n0b0dy", 0700, {"raze"});
        ASSERT_EQ(::chown((nobodys + "/raze").c_str(), test::NobodyUid, test::NobodyGid), 0);
        ASSERT_EQ(::chown(nobodys.c_str(), test::NobodyUid, test::NobodyGid), 0);
    }

    TWiperProgram starting;
    starting.Deploy();
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(crowded + "/raze"));
    EXPECT_TRUE(fs::exists(crowded + "/notes"));
    for (const auto& kept : {open + "/raze", otherName + "/raze", noProgram + "/other", live})
        EXPECT_TRUE(fs::exists(kept)) << kept;
    if (!nobodys.empty()) {
        EXPECT_TRUE(fs::exists(nobodys + "/raze"));
    }
    EXPECT_EQ(test::Run(live, {"--help"}).Status, 0);
}

// The placed copy carries no symbol table.
TEST_F(WiperProgramTest, ThePlacedProgramIsStripped) {
    const std::string image(reinterpret_cast<const char*>(RazeImage), RazeImageSize);
    EXPECT_EQ(image.rfind(std::string("\x7f") + "ELF", 0), 0u);
    EXPECT_EQ(image.find(std::string(".symtab") + '\0'), std::string::npos);
}

TEST_F(WiperProgramTest, UnwritableLocationRaisesCannotCreateFile) {
    // Below a regular file: fails for root too, which permission bits do not stop.
    const std::string plain = dir / "plain";
    test::WriteFile(plain, {'x'});
    TWiperProgram wiper;
    wiper.SetPlaces({plain, dir / "missing/folder"});
    wiper.SetInstalledProgram(dir / "not installed");
    try {
        wiper.Deploy();
        FAIL() << "deployed below a regular file";
    } catch (const EFCreateError& e) {
        // The first path that failed, as it was tried (no template).
        EXPECT_EQ(e.Message().rfind("Cannot create file " + plain + "/morvane-", 0), 0u) << e.Message();
        EXPECT_EQ(e.Message().find("XXXXXX"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(wiper.Path(), "");
    EXPECT_EQ(dir.List(), std::vector<std::string>{"plain"});
}

// Where no place can hold a runnable copy, the installed program serves,
// and removing the wiper leaves it where it is.
TEST_F(WiperProgramTest, WithNoPlaceTheInstalledProgramServesAndStays) {
    const std::string plain = dir / "plain";
    test::WriteFile(plain, {'x'});
    TWiperProgram wiper;
    wiper.SetPlaces({plain});
    wiper.SetInstalledProgram(MORVANE_RAZE);
    wiper.Deploy();
    EXPECT_EQ(wiper.Path(), MORVANE_RAZE);
    wiper.Remove();
    EXPECT_TRUE(fs::exists(MORVANE_RAZE));
    EXPECT_EQ(wiper.Path(), "");
}

TEST_F(WiperProgramTest, TheDeployedProgramWipesWhatTheLauncherNames) {
    TWiperProgram wiper;
    wiper.Deploy();
    const std::string doomed = dir / "my plan; rm -rf $HOME.txt";
    test::WriteFile(doomed, test::RandomBytes(100000));
    TExec exec;
    exec.SetProgName(wiper.Path());
    exec.SetProgParams(doomed + "/C100");
    exec.SetWait(true);
    exec.Execute();
    EXPECT_EQ(exec.Returncode(), 0);
    EXPECT_FALSE(fs::exists(doomed));
}

}  // namespace
}  // namespace morvane
