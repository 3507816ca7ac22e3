// The wipe seen from below the file system: on a small ext4 image, none of
// the former content is left anywhere on the device.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <unordered_set>

#include <gtest/gtest.h>

#include "support/Run.h"
#include "support/TempDir.h"
#include "wipe/Wipe.h"

namespace morvane {
namespace {

using test::Bytes;

std::string Find(const char* program) {
    for (const char* folder : {"/usr/sbin", "/sbin", "/usr/bin", "/bin"}) {
        const std::string path = std::string(folder) + "/" + program;
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return {};
}

// How many 64-byte pieces of `former` (at 64-byte steps, as the file's blocks
// lie on 4096-byte boundaries of the image) occur in `image`.
std::size_t PiecesFound(const Bytes& image, const Bytes& former) {
    std::unordered_set<std::string> pieces;
    for (std::size_t i = 0; i + 64 <= former.size(); i += 64)
        pieces.emplace(former.begin() + i, former.begin() + i + 64);
    std::size_t found = 0;
    for (std::size_t i = 0; i + 64 <= image.size(); i += 64)
        found += pieces.count(std::string(image.begin() + i, image.begin() + i + 64));
    return found;
}

class LoopImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "mounting a loop image needs root";
        mkfs = Find("mkfs.ext4");
        mount = Find("mount");
        umount = Find("umount");
        if (mkfs.empty() || mount.empty() || umount.empty()) GTEST_SKIP() << "mkfs.ext4, mount or umount is missing";
        if (::access("/dev/loop-control", F_OK) != 0) GTEST_SKIP() << "no loop devices (/dev/loop-control)";
        test::WriteFile(image, {});
        ASSERT_EQ(::truncate(image.c_str(), 32 << 20), 0);
        const auto made = test::Run(mkfs, {"-q", "-F", "-b", "4096", image});
        if (made.Status != 0) GTEST_SKIP() << "mkfs.ext4 failed: " << made.Err;
        ASSERT_EQ(::mkdir(point.c_str(), 0700), 0);
    }
    void TearDown() override {
        if (mounted) Unmount();
    }

    bool Mount() {
        const auto run = test::Run(mount, {"-o", "loop", image, point});
        mounted = run.Status == 0;
        reason = run.Err;
        return mounted;
    }
    void Unmount() {
        const auto run = test::Run(umount, {point});
        EXPECT_EQ(run.Status, 0) << run.Err;
        mounted = false;
    }

    test::TempDir dir;
    const std::string image = dir / "ext4.img";
    const std::string point = dir / "mnt";
    std::string mkfs, mount, umount, reason;
    bool mounted = false;
};

TEST_F(LoopImageTest, NoneOfTheFormerContentIsLeftOnTheImage) {
    if (!Mount()) GTEST_SKIP() << "cannot mount a loop image here: " << reason;
    const Bytes former = test::RandomBytes(600 * 1024 + 123, 42);
    const std::string secret = point + "/secret plan.txt";
    test::WriteFile(secret, former);
    Unmount();
    // The check itself sees the content while it is there.
    ASSERT_GT(PiecesFound(test::ReadFile(image), former), former.size() / 64 / 2);

    ASSERT_TRUE(Mount()) << reason;
    WipeFile(secret, 100);
    EXPECT_FALSE(std::filesystem::exists(secret));
    Unmount();
    EXPECT_EQ(PiecesFound(test::ReadFile(image), former), 0u);
}

}  // namespace
}  // namespace morvane
