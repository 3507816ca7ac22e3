#include "platform/rtl/TemporaryNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/rtl/FullIo.h"
#include "platform/rtl/IoCodes.h"
#include "platform/rtl/NameWalk.h"

namespace morvane {

namespace {

constexpr std::string_view Suffix = ".morvane-part";
constexpr std::size_t RandomLength = 6;
constexpr char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

std::string RandomPart() {
    unsigned char bytes[RandomLength];
    if (const TIoResult r = RandomFull(bytes, sizeof bytes); r.Error != 0) RaiseIoError(r.Error, "getrandom");
    std::string s;
    for (unsigned char b : bytes) s += Digits[b % 36];
    return s;
}

bool IsRandomPart(std::string_view s) {
    if (s.size() != RandomLength) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

// A writer locks its file right after creating it, before it writes: an
// empty file of the last minute may be one between the two.
bool MayBeUnlockedYet(const struct stat& st) { return st.st_size == 0 && ::time(nullptr) - st.st_ctim.tv_sec < 60; }

// One candidate: removed only once it is open, still the file that was
// looked at, and locked by this sweep (so no writer holds it).
void RemoveIfStale(int folder, const char* name, uid_t me) {
    struct stat named {};
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) || named.st_uid != me ||
        MayBeUnlockedYet(named))
        return;
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::openat(folder, name, O_RDWR | flags);  // a lock over NFS wants a writable descriptor
    if (fd < 0) fd = ::openat(folder, name, O_RDONLY | flags);
    if (fd < 0) return;
    struct stat opened {
    }, again{};
    if (::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(folder, name, &again, AT_SYMLINK_NOFOLLOW) == 0 &&
        again.st_dev == named.st_dev && again.st_ino == named.st_ino)
        ::unlinkat(folder, name, 0);
    ::close(fd);
}

}  // namespace

std::string TemporaryName(const std::string& target) {
    std::string base = target.substr(target.rfind('/') + 1);
    if (base.size() > 200) base.resize(200);  // room for the rest within NAME_MAX
    return FolderOf(target) + "/." + base + "." + RandomPart() + std::string(Suffix);
}

bool IsTemporaryName(std::string_view name) {
    // "." NAME "." xxxxxx ".morvane-part", NAME not empty
    if (name.size() < 1 + 1 + 1 + RandomLength + Suffix.size() || name[0] != '.') return false;
    if (name.substr(name.size() - Suffix.size()) != Suffix) return false;
    name.remove_suffix(Suffix.size());
    if (name[name.size() - RandomLength - 1] != '.') return false;
    return IsRandomPart(name.substr(name.size() - RandomLength));
}

bool LockTemporary(int fd) noexcept { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

void RemoveStaleTemporaries(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    const int listed = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (entries == nullptr) {
        if (listed >= 0) ::close(listed);
        ::close(fd);
        return;
    }
    const uid_t me = ::geteuid();
    while (const dirent* e = ::readdir(entries))
        if (IsTemporaryName(e->d_name)) RemoveIfStale(fd, e->d_name, me);
    ::closedir(entries);
    ::close(fd);
}

}  // namespace morvane
