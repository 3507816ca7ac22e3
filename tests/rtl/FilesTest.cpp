#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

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

int ResetCode(const std::string& path) {
    TUntypedFile f;
    return f.TryReset(path);
}

TEST(UntypedFile, ResetFailuresCarryTheirCodes) {
    TempDir dir;
    EXPECT_EQ(ResetCode(dir / "missing"), 2);
    EXPECT_EQ(ResetCode(dir.Path().string()), 5);  // a folder
    WriteFile(dir / "plain", {1});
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
    const off_t size = (off_t{5} << 30) + 3;
    if (::ftruncate(fd, size) != 0) GTEST_SKIP() << "the file system has no room for a sparse 5 GiB file";
    ::close(fd);
    TUntypedFile f;
    f.Reset(dir / "sparse");
    EXPECT_EQ(f.FileSize(), static_cast<std::uint64_t>(size));
}

}  // namespace
}  // namespace morvane::test
