/*
 * Checks that wiping a file destroys its content, reads back the share asked for and removes that
 * file alone. The first tests call WipeFile and TWipeFile in this process; the RazeTest ones run
 * the program at MORVANE_RAZE and judge its exit status and messages. Each test works in its own
 * temporary folder, where SetUp has put two files that must survive. Several take a Snapshot
 * before the file to wipe exists and expect the same one afterwards, so a leftover shows as well
 * as any damage. Tests that drive TWipeFile by hand call Overwrite before Verify or Remove.
 */
#include "wipe/Wipe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include <algorithm>

#include "support/Nobody.h"
#include "support/Run.h"
#include "support/TempDir.h"

namespace morvane {
namespace {

using test::Bytes;
using test::TempDir;

// File sizes below are given in blocks, so that they fall just short of, on or just past a block's
// end.
constexpr std::size_t Block = TWipeFile::BlockSize;

// Every name in the folder with its content (or its link text, or its kind).
std::map<std::string, std::string> Snapshot(const TempDir& dir) {
    std::map<std::string, std::string> all;
    for (const auto& name : dir.List()) {
        const std::string path = dir / name;
        // lstat does not follow links, so a symbolic link is recorded by its target text and not
        // by the content behind it.
        struct stat st {};
        ::lstat(path.c_str(), &st);
        if (S_ISREG(st.st_mode)) {
            const Bytes b = test::ReadFile(path);
            all[name] = "file:" + std::string(b.begin(), b.end());
        } else if (S_ISLNK(st.st_mode)) {
            all[name] = "link:" + std::filesystem::read_symlink(path).string();
        } else {
            // st_mode holds the permission bits as well as the kind, so a changed permission on a
            // folder or FIFO shows as a difference.
            all[name] = "mode:" + std::to_string(st.st_mode);
        }
    }
    return all;
}

// True when some 32-byte piece of `former` (at any 32-byte step) occurs in `now`.
bool HoldsAPieceOf(const Bytes& now, const Bytes& former) {
    std::unordered_set<std::string> pieces;
    // Writing the bound as i + 32 <= size keeps the unsigned arithmetic from wrapping when there
    // are fewer than 32 bytes. A shorter tail is not collected: 100 bytes give pieces at 0, 32 and
    // 64, and the last 4 bytes are not looked for.
    for (std::size_t i = 0; i + 32 <= former.size(); i += 32)
        pieces.emplace(former.begin() + i, former.begin() + i + 32);
    // Here the step is one byte, so a piece is found even if it moved by an odd distance.
    for (std::size_t i = 0; i + 32 <= now.size(); ++i)
        if (pieces.count(std::string(now.begin() + i, now.begin() + i + 32))) return true;
    return false;
}

// Repeats a 34-character line up to n bytes. The same n gives the same bytes, so a test can
// compare a file with a fresh Text(n) instead of keeping a copy; Text(10) is "TOP SECRET".
Bytes Text(std::size_t n) {
    const std::string line = "TOP SECRET: the plan for Tuesday. ";
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(line[i % line.size()]);
    return b;
}

class WipeTest : public ::testing::Test {
protected:
    // Runs before each test body, RazeTest's included, so a Snapshot taken there already holds
    // both files.
    void SetUp() override {
        test::WriteFile(dir / "neighbour", Text(5000));
        test::WriteFile(dir / "other file", test::RandomBytes(70000, 7));
    }

    TempDir dir;
};

TEST_F(WipeTest, RemovesTheFileAndNothingElse) {
    // The sizes cover an empty file, a last block that is full and last blocks that are not. The
    // percentages cover no read-back, a partial one and a whole one.
    struct Case {
        std::size_t size;
        unsigned percent;
    };
    // The last, of more than 9 MiB, has its first pieces written out and
    // dropped from the cache while the later ones are written.
    const std::vector<Case> cases = {{0, 100},
                                     {1, 100},
                                     {Block - 1, 0},
                                     {Block, 100},
                                     {3 * Block + 17, 50},
                                     {40 * Block + 5, 100},
                                     {150 * Block + 4097, 100}};
    // Taken while the doomed file does not exist yet. Equality after the wipe therefore means that
    // the file is gone and that no renamed remnant of it stays behind.
    const auto before = Snapshot(dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // Blanks, a semicolon, a command substitution and both kinds of quote: a name handed to a
        // shell without care would come apart here.
        const std::string path = dir / "doomed file; $(x) 'q\".txt";
        test::WriteFile(path, test::RandomBytes(c.size));
        WipeFile(path, c.percent);
        EXPECT_EQ(Snapshot(dir), before);
    }
}

// Progress runs from the overwrite through the read-back and ends whole.
TEST_F(WipeTest, ReportsProgressOverBothPhases) {
    for (unsigned percent : {0u, 100u}) {
        const std::string path = dir / "doomed";
        test::WriteFile(path, test::RandomBytes(40 * Block + 5));
        std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
        WipeFile(path, percent, [&](std::uint64_t done, std::uint64_t total) { reports.emplace_back(done, total); });
        // Must stop the test on failure, because back() below may not be called on an empty
        // vector.
        ASSERT_FALSE(reports.empty());
        const std::uint64_t size = 40 * Block + 5;
        // With a full read-back each byte counts twice, once written and once read, so the total
        // is 2 * size. At 0 percent just the writing counts. The total must be right from the
        // first report on.
        for (const auto& r : reports) EXPECT_EQ(r.second, percent == 100 ? 2 * size : size);
        // Pairs compare by their first member first, and the second is constant here, so this says
        // that the bytes done do not go down. Equal neighbours pass.
        EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
        EXPECT_EQ(reports.back().first, reports.back().second) << "percent " << percent;
    }
}

TEST_F(WipeTest, OverwriteLeavesNoneOfTheFormerContent) {
    // Text has a short period, random bytes have none, and the block of zeros would expose an
    // overwrite that writes zeros.
    const std::vector<Bytes> contents = {Text(3 * Block + 100), test::RandomBytes(2 * Block + 3, 9), Bytes(Block, 0)};
    const std::string path = dir / "secret";
    for (const auto& former : contents) {
        test::WriteFile(path, former);
        // Overwrite alone neither renames nor removes the file, so its new content can be read
        // under the same path.
        TWipeFile file(path);
        file.Overwrite();
        const Bytes now = test::ReadFile(path);
        ASSERT_EQ(now.size(), former.size());
        EXPECT_FALSE(HoldsAPieceOf(now, former));
        // HoldsAPieceOf sees runs of 32 bytes at the least. Counting the bytes that kept their
        // value also catches shorter remains scattered over the file.
        std::size_t same = 0;
        for (std::size_t i = 0; i < now.size(); ++i) same += now[i] == former[i];
        EXPECT_LT(same, now.size() / 100);  // about 1 in 256 by chance
    }
}

TEST_F(WipeTest, VerifyReadsBackThePercentageAsked) {
    const std::string path = dir / "file";
    test::WriteFile(path, test::RandomBytes(10 * Block + 1));  // 11 blocks, the last of one byte
    TWipeFile file(path);
    file.Overwrite();
    // The share is rounded up to whole blocks: of 11 blocks, 30 percent is 3.3 and gives 4, 99
    // percent is 10.89 and gives 11. So 1 percent still reads one block, and just 0 reads none.
    const std::vector<std::pair<unsigned, std::uint64_t>> cases = {{0, 0},  {1, 1},   {30, 4},
                                                                   {50, 6}, {99, 11}, {100, 11}};
    for (const auto& [percent, blocks] : cases) {
        // The same object is verified again and again after one Overwrite, so a call must not
        // depend on where the one before it stopped reading.
        const TVerifyResult r = file.Verify(percent);
        EXPECT_EQ(r.Checked, blocks) << percent;
        EXPECT_EQ(r.Mismatched, 0u) << percent;
        EXPECT_EQ(r.ReadError, 0) << percent;
    }
}

TEST_F(WipeTest, VerifyFindsABlockThatDiffers) {
    const std::string path = dir / "file";
    test::WriteFile(path, test::RandomBytes(8 * Block));
    TWipeFile file(path);
    file.Overwrite();
    // A second descriptor changes the file behind the back of the TWipeFile, which stays open on
    // it.
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const char x = 'x';
    // One byte inside the sixth of the eight blocks. Mismatches are counted in blocks, so the
    // result is 1 however few bytes differ.
    ASSERT_EQ(::pwrite(fd, &x, 1, 5 * Block + 77), 1);
    ::close(fd);
    // All blocks must be read, since a smaller share could leave out the changed one.
    const TVerifyResult r = file.Verify(100);
    EXPECT_EQ(r.Checked, 8u);
    EXPECT_EQ(r.Mismatched, 1u);
}

TEST_F(WipeTest, RenamingNeverReplacesAnotherFile) {
    // Every one-character name is taken: the last renaming step must skip
    // them rather than overwrite one.
    const char names[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Each file holds its own name as its single byte, so Snapshot tells a replaced file from an
    // untouched one.
    for (const char* c = names; *c; ++c) test::WriteFile(dir / std::string(1, *c), {static_cast<std::uint8_t>(*c)});
    const auto before = Snapshot(dir);
    test::WriteFile(dir / "xy", Text(100));
    WipeFile(dir / "xy", 100);
    EXPECT_EQ(Snapshot(dir), before);
}

TEST_F(WipeTest, ANameTakenOverByAnotherFileIsNotRemoved) {
    const std::string path = dir / "file";
    test::WriteFile(path, Text(100));
    TWipeFile file(path);
    file.Overwrite();
    // The overwritten file lives on as "moved", and its old name goes to a new file. Remove must
    // notice that the name and the file it overwrote no longer belong together.
    ASSERT_EQ(::rename(path.c_str(), (dir / "moved").c_str()), 0);
    test::WriteFile(path, Text(10));
    try {
        file.Remove();
        FAIL() << "removed a file it did not overwrite";
    } catch (const EWipeError& e) {
        EXPECT_EQ(e.Message(), path + ": cannot remove: the name now belongs to another file");
    }
    // The new owner of the name keeps its content, not just its entry in the folder.
    EXPECT_EQ(test::ReadFile(path), Text(10));
}

// A caller that found a file under a name earlier (a walk of a tree) wipes
// that file or nothing: a folder swapped for a link leads elsewhere.
TEST_F(WipeTest, AnotherFileThanTheOneFoundIsLeftWhole) {
    ASSERT_EQ(::mkdir((dir / "tree").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir / "elsewhere").c_str(), 0755), 0);
    test::WriteFile(dir / "tree/f", Text(100));
    test::WriteFile(dir / "elsewhere/f", Text(200));
    struct stat found {};
    ASSERT_EQ(::lstat((dir / "tree/f").c_str(), &found), 0);
    // Device and inode number name the file itself. Renaming the folder above it changes neither,
    // so this id still fits once the folder is back in place.
    const TFileId id{found.st_dev, found.st_ino};
    ASSERT_EQ(::rename((dir / "tree").c_str(), (dir / "walked").c_str()), 0);
    // A relative link target is resolved from the folder that holds the link, so tree/f now leads
    // to elsewhere/f.
    ASSERT_EQ(::symlink("elsewhere", (dir / "tree").c_str()), 0);
    try {
        WipeFile(dir / "tree/f", 100, {}, {}, id);
        FAIL() << "wiped a file it was not asked to";
    } catch (const EWipeError& e) {
        EXPECT_EQ(e.Message(),
                  dir / "tree/f" + ": refused: the name leads to another file than the one found there before");
    }
    EXPECT_EQ(test::ReadFile(dir / "elsewhere/f"), Text(200));
    // unlink takes away the link and leaves the folder it points to.
    ASSERT_EQ(::unlink((dir / "tree").c_str()), 0);
    ASSERT_EQ(::rename((dir / "walked").c_str(), (dir / "tree").c_str()), 0);
    // The same call with the same id succeeds now, which shows that the refusal came from the file
    // found and not from the id being given.
    WipeFile(dir / "tree/f", 100, {}, {}, id);
    EXPECT_FALSE(std::filesystem::exists(dir / "tree/f"));
}

// The raze program: what it refuses leaves everything as it was.
class RazeTest : public WipeTest {
protected:
    // The caller joins the file and its suffix, because the program takes them as one parameter.
    test::TRun Raze(const std::string& parameter) { return test::Run(MORVANE_RAZE, {parameter}); }
};

TEST_F(RazeTest, DestroysTheFileNamedBeforeTheSuffix) {
    // A folder named like a suffix: the path ends only at the last one.
    ASSERT_EQ(::mkdir((dir / "C5").c_str(), 0755), 0);
    const auto before = Snapshot(dir);
    for (const char* suffix : {"/C100", "/C0", "/C37"}) {
        // Cut at /C5 instead of at the last suffix, this parameter would name the temporary folder
        // and leave "5/a b..." as the percentage.
        const std::string path = dir / "C5/a b;$(x) 'q\" plan.txt";
        test::WriteFile(path, Text(3 * Block));
        const auto run = Raze(path + suffix);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(Snapshot(dir), before);
        // A folder's entry in Snapshot is just its mode, so that nothing is left inside C5 has to
        // be asked separately.
        EXPECT_TRUE(std::filesystem::is_empty(dir / "C5"));
    }
}

TEST_F(RazeTest, RefusalsTouchNothing) {
    const std::string file = dir / "file";
    test::WriteFile(file, Text(1000));
    ASSERT_EQ(::symlink("file", (dir / "link").c_str()), 0);
    ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
    test::WriteFile(dir / "folder/inside", Text(10));
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    test::WriteFile(dir / "linked", Text(100));
    // With the next link the file has three names, hence the "2 other hard links" in the message
    // expected for it.
    ASSERT_EQ(::link((dir / "linked").c_str(), (dir / "folder/same file").c_str()), 0);
    ASSERT_EQ(::link((dir / "linked").c_str(), (dir / "linked too").c_str()), 0);
    // Kept to show at the end that /dev/null is still the same device and not a regular file put
    // in its place.
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);

    struct Case {
        std::string parameter;
        int status;
        // When empty, the text of the message is left open and just its "raze: " prefix is
        // checked.
        std::string message;
    };
    // Status 2 stands for a parameter that cannot be understood, status 1 for a file that is
    // refused or cannot be opened.
    const std::vector<Case> cases = {
        {file, 2,
         "raze: " + file +
             ": refused: the parameter must be the file followed by /C and the percentage to verify, as in "
             "FILE/C100\n"},
        {file + "/C", 2, ""},
        {file + "/c100", 2, ""},
        {file + "/C10x", 2, ""},
        {"/C100", 2, "raze: /C100: refused: the parameter names no file before /C\n"},
        {file + "/C101", 2, "raze: " + file + "/C101: refused: the percentage to verify must be 0 to 100\n"},
        {dir / "folder/C100", 1, "raze: " + (dir / "folder") + ": refused: it is a directory\n"},
        {dir / "link/C100", 1, "raze: " + (dir / "link") + ": refused: it is a symbolic link\n"},
        {dir / "fifo/C100", 1, "raze: " + (dir / "fifo") + ": refused: it is a FIFO\n"},
        {"/dev/null/C100", 1, "raze: /dev/null: refused: it is a character device\n"},
        {dir / "missing/C100", 1, "raze: " + (dir / "missing") + ": cannot open: No such file or directory\n"},
        {dir / "linked/C100", 1,
         "raze: " + (dir / "linked") + " has 2 other hard links; wiping would destroy their content too\n"},
    };
    const auto before = Snapshot(dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameter);
        const auto run = Raze(c.parameter);
        EXPECT_EQ(run.Status, c.status);
        if (c.message.empty()) {
            // rfind with position 0 can match at the very start alone, so this is a test for a
            // prefix.
            EXPECT_EQ(run.Err.rfind("raze: ", 0), 0u) << run.Err;
        } else {
            EXPECT_EQ(run.Err, c.message);
        }
        EXPECT_EQ(Snapshot(dir), before);
        // Read directly, since Snapshot records "folder" by its mode.
        EXPECT_EQ(test::ReadFile(dir / "folder/inside"), Text(10));
        EXPECT_EQ(test::ReadFile(dir / "folder/same file"), Text(100));
    }
    struct stat after {};
    ASSERT_EQ(::stat("/dev/null", &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_rdev, null.st_rdev);

    // No parameter, and two that would each be valid alone. The second must not lead to the file
    // being wiped before the count is rejected.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {file + "/C100", file + "/C100"}}) {
        const auto run = test::Run(MORVANE_RAZE, args);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Err, "raze: expected one parameter, FILE/Cn (see raze --help)\n");
    }
    EXPECT_EQ(Snapshot(dir), before);
}

TEST_F(RazeTest, HelpExplainsTheMethodAndItsLimits) {
    const auto run = test::Run(MORVANE_RAZE, {"--help"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "");
    // Looks for key words and not for sentences, so the help may be reworded as long as each topic
    // stays.
    for (const char* topic : {"FILE/Cn", "pseudo-random", "read back", "Copy-on-write", "journal", "SSD", "Snapshots",
                              "backups", "other hard links is refused"})
        EXPECT_NE(run.Out.find(topic), std::string::npos) << topic;
}

// A file that this user may overwrite but not rename and remove in its
// folder is refused before its content is touched: in a folder the user
// cannot change, and in a sticky folder where neither the file nor the
// folder is the user's.
TEST_F(RazeTest, AFileItsFolderKeepsIsRefusedUntouched) {
    if (!test::NobodyReason().empty()) GTEST_SKIP() << test::NobodyReason();
    ::chmod(dir.Path().c_str(), 0755);
    const std::string kept = dir / "kept", sticky = dir / "sticky";
    ASSERT_EQ(::mkdir(kept.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(sticky.c_str(), 0755), 0);
    // mkdir's mode is reduced by the umask; chmod sets the sticky bit and the write bits for all
    // regardless of it.
    ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
    const std::string nobodys = kept + "/nobodys", others = sticky + "/others", own = sticky + "/own";
    // "nobodys" belongs to the user but lies in a folder the user cannot write to, "others"
    // belongs to root in the sticky folder, and "own" belongs to the user there.
    for (const auto& [path, owner] : {std::pair{nobodys, test::NobodyUid}, {others, 0u}, {own, test::NobodyUid}}) {
        test::WriteFile(path, Text(5000));
        // Open to all for writing, so a refusal cannot come from the file's own permissions.
        ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
        ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
    }
    // The ids must be those of test::NobodyUid, which owns two of the files. Clearing the
    // supplementary groups keeps the caller's groups from granting access.
    auto asNobody = [](const std::string& parameter) {
        return test::Run("/usr/bin/setpriv",
                         {"--reuid=65534", "--regid=65534", "--clear-groups", MORVANE_RAZE, parameter});
    };
    for (const std::string& path : {nobodys, others}) {
        SCOPED_TRACE(path);
        const auto run = asNobody(path + "/C100");
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Err.rfind("raze: " + path + ": refused: ", 0), 0u) << run.Err;
        EXPECT_EQ(test::ReadFile(path), Text(5000));
    }
    // The counterpart: in a sticky folder a file's owner may rename and remove it, so the same
    // user succeeds here and the refusals above are not caused by the change of user.
    const auto run = asNobody(own + "/C100");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_FALSE(std::filesystem::exists(own));
}

}  // namespace
}  // namespace morvane
