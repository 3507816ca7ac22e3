/*
 * Checks how errno values turn into run-time error codes and messages, and how an untyped file
 * opens, measures, reads and verifies real files. A failed open comes back as a number from
 * TryReset and as a thrown EInOutError from Rewrite. The source tests follow one order: open with
 * ResetSource or AdoptSource, read with BlockRead, then hand the count read to CheckReadWhole,
 * which accepts it or throws.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IoCodes.h"
#include "platform/rtl/UntypedFile.h"
#include "support/TempDir.h"

namespace morvane::test {
namespace {

TEST(IoCodes, ErrnoTakesTheRunTimesCodeAndMessage) {
    struct Case {
        int err;
        int code;
        const char* message;
    };
    // Several errno values share one code, so the mapping cannot be reversed. The last row shows a
    // value without a text of its own: EIO is 5 on Linux and comes out as 1005, with the number in
    // the message.
    const Case cases[] = {
        {ENOENT, 2, "File not found"},     {ENOTDIR, 3, "Invalid filename"},   {ENAMETOOLONG, 3, "Invalid filename"},
        {EINVAL, 3, "Invalid filename"},   {EMFILE, 4, "Too many open files"}, {ENFILE, 4, "Too many open files"},
        {EACCES, 5, "File access denied"}, {EPERM, 5, "File access denied"},   {EROFS, 5, "File access denied"},
        {EISDIR, 5, "File access denied"}, {ETXTBSY, 5, "File access denied"}, {ENOSPC, 101, "Disk full"},
        {EDQUOT, 101, "Disk full"},        {EFBIG, 101, "Disk full"},          {EIO, 1005, "I/O error 1005"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IoCodeFromErrno(c.err), c.code) << c.err;
        EXPECT_EQ(EInOutError(IoCodeFromErrno(c.err)).Message(), c.message) << c.err;
    }
    EXPECT_EQ(EInOutError(15).Message(), "Invalid drive");
    EXPECT_EQ(EInOutError(100).Message(), "Read beyond end of file");
    EXPECT_EQ(EInOutError(106).Message(), "Invalid numeric input");
}

// Uses a fresh object for each path, so one failed open cannot affect the next; 0 means the file
// was opened.
int ResetCode(const std::string& path) {
    TUntypedFile f;
    return f.TryReset(path);
}

TEST(UntypedFile, ResetFailuresCarryTheirCodes) {
    TempDir dir;
    EXPECT_EQ(ResetCode(dir / "missing"), 2);
    EXPECT_EQ(ResetCode(dir.Path().string()), 5);  // a folder
    WriteFile(dir / "plain", {1});
    // A regular file stands where a folder is needed, which is ENOTDIR and so code 3, not the 2 of
    // a missing name.
    EXPECT_EQ(ResetCode(dir / "plain/below"), 3);
    EXPECT_EQ(ResetCode(dir / "plain"), 0);

    TUntypedFile f;
    try {
        f.Rewrite(dir / "no/such/folder");
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), 2);
        EXPECT_EQ(e.Path(), dir / "no/such/folder");
    }
}

TEST(UntypedFile, BlockReadFillsUntilTheEnd) {
    TempDir dir;
    const Bytes data = RandomBytes(5000);
    WriteFile(dir / "f", data);
    TUntypedFile f;
    f.Reset(dir / "f");
    Bytes buffer(4096);
    EXPECT_EQ(f.BlockRead(buffer.data(), 4096), 4096u);
    // 5000 - 4096 leaves 904 bytes; a short count is the end of the file, not an error, and the
    // next call gives 0.
    EXPECT_EQ(f.BlockRead(buffer.data(), 4096), 904u);
    EXPECT_EQ(f.BlockRead(buffer.data(), 4096), 0u);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 904, data.begin() + 4096));
    f.Close();
    EXPECT_FALSE(f.IsOpen());
}

TEST(UntypedFile, SizesBeyondFourGigabytes) {
    TempDir dir;
    const int fd = ::open((dir / "sparse").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // The shift is done in off_t because 5 << 30 does not fit a 32-bit int. A size cut to 32 bits
    // would come out as 1073741827, so the comparison below would notice it.
    const off_t size = (off_t{5} << 30) + 3;
    if (::ftruncate(fd, size) != 0) GTEST_SKIP() << "the file system has no room for a sparse 5 GiB file";
    ::close(fd);
    TUntypedFile f;
    f.Reset(dir / "sparse");
    EXPECT_EQ(f.FileSize(), static_cast<std::uint64_t>(size));
}

// Files in /proc say 0 bytes and /sys 4096, whatever they hold: only a
// file whose reads agree with its size may be read at offsets.
TEST(UntypedFile, OnlySizesThatReadsConfirmAreTrue) {
    TempDir dir;
    WriteFile(dir / "plain", RandomBytes(5000));
    WriteFile(dir / "empty", {});
    struct Case {
        std::string path;
        bool trueSize;
    };
    std::vector<Case> cases = {{dir / "plain", true}, {dir / "empty", false}, {"/proc/version", false}};
    // Not every kernel offers this file, so its case is added only where it can be read.
    if (::access("/sys/kernel/mm/transparent_hugepage/enabled", R_OK) == 0)
        cases.push_back({"/sys/kernel/mm/transparent_hugepage/enabled", false});
    for (const auto& c : cases) {
        TUntypedFile f;
        f.ResetSource(c.path, true);
        EXPECT_EQ(f.HasTrueSize(), c.trueSize) << c.path;
        if (!c.trueSize) {
            EXPECT_EQ(f.FileSize(), 0u) << c.path;
        }
        // Larger than the 5000 bytes of the plain file, so a single BlockRead can reach its end.
        Bytes buffer(8192);
        const std::size_t n = f.BlockRead(buffer.data(), buffer.size());
        EXPECT_NO_THROW(f.CheckReadWhole(n)) << c.path;
    }
}

// A change that keeps the size shows in the times.
TEST(UntypedFile, ASameSizeChangeWhileReadIsTold) {
    TempDir dir;
    const Bytes data = RandomBytes(5000);
    WriteFile(dir / "f", data);
    const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    // Without the old time, a write within the same clock tick could leave the modification time
    // unchanged.
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "f").c_str(), past, 0), 0);  // so that a write now is later
    TUntypedFile f;
    f.ResetSource(dir / "f", true);
    Bytes buffer(data.size());
    ASSERT_EQ(f.BlockRead(buffer.data(), buffer.size()), data.size());
    EXPECT_NO_THROW(f.CheckReadWhole(data.size()));
    const int other = ::open((dir / "f").c_str(), O_WRONLY);
    // Bytes 100 to 106 lie inside the 5000, so the size and the count read still agree and only
    // the times can give the change away.
    ASSERT_EQ(::pwrite(other, "changed", 7, 100), 7);
    ::close(other);
    EXPECT_THROW(f.CheckReadWhole(data.size()), ESourceChangedError);
}

// An open descriptor is read from where it stands, and its position moves
// on as the source is read, as with any reader of standard input.
TEST(UntypedFile, AnAdoptedDescriptorIsReadFromWhereItStands) {
    TempDir dir;
    const Bytes data = RandomBytes(5000);
    WriteFile(dir / "f", data);
    const int fd = ::open((dir / "f").c_str(), O_RDONLY);
    ASSERT_EQ(::lseek(fd, 1000, SEEK_SET), 1000);
    {
        // The inner scope destroys the file object before the descriptor is checked, which proves
        // that adopting it does not close it.
        TUntypedFile f;
        f.AdoptSource(fd, "standard input");
        // False even for a regular file, since reading starts at 1000 and not at the beginning.
        EXPECT_FALSE(f.HasTrueSize());
        Bytes buffer(8192);
        ASSERT_EQ(f.BlockRead(buffer.data(), 3000), 3000u);
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 3000, data.begin() + 1000));
        f.CheckReadWhole(3000);
    }
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 4000) << "the caller's descriptor shares the position";
    EXPECT_EQ(::close(fd), 0) << "the caller's descriptor stays open";
}

}  // namespace
}  // namespace morvane::test
