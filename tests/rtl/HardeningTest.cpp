#include "platform/rtl/Hardening.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/Nobody.h"

namespace morvane::test {
namespace {

// In a child, so that the test program stays dumpable: afterwards the
// process is not dumpable, writes no core file, and another process of the
// same user cannot read its memory through /proc.
TEST(Hardening, MakeUndumpableKeepsOtherProcessesOfTheUserOut) {
    const pid_t child = ::fork();
    if (child == 0) {
        MakeUndumpable();
        rlimit core{};
        ::getrlimit(RLIMIT_CORE, &core);
        ::_exit(::prctl(PR_GET_DUMPABLE) == 0 && core.rlim_cur == 0 && core.rlim_max == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    if (!NobodyReason().empty()) GTEST_SKIP() << NobodyReason() << " (for the same-user check)";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t hardened = ::fork();
    if (hardened == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(NobodyGid) != 0 || ::setuid(NobodyUid) != 0) ::_exit(1);
        MakeUndumpable();
        [[maybe_unused]] const ssize_t n = ::write(ready[1], "r", 1);
        for (;;) ::pause();
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    const std::string environ = "/proc/" + std::to_string(hardened) + "/environ";
    const std::string mem = "/proc/" + std::to_string(hardened) + "/mem";
    EXPECT_EQ(AsNobody([&] {
                  const int a = ::open(environ.c_str(), O_RDONLY);
                  const int b = ::open(mem.c_str(), O_RDONLY);
                  return a < 0 && b < 0 ? 0 : 1;
              }),
              0)
        << "another process of the same user opened its memory";
    ::kill(hardened, SIGKILL);
    ::waitpid(hardened, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

}  // namespace
}  // namespace morvane::test
