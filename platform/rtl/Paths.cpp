/*
 * Turns paths into absolute, normalized text and tells whether two names mean one file. The text
 * form needs no existing file; the identity checks compare device and inode, which also matches
 * hard links and symbolic links to one target.
 */
#include "platform/rtl/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/rtl/IoCodes.h"

namespace morvane {

namespace {

std::string CurrentDirectory() {
    std::vector<char> buffer(4096);
    // ERANGE means the buffer is too small, so it doubles; other errors raise.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) RaiseIoError(errno, ".");
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

}  // namespace

std::string ExpandFileName(const std::string& path) {
    const std::string full = !path.empty() && path[0] == '/' ? path : CurrentDirectory() + "/" + path;

    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i <= full.size()) {
        const std::size_t slash = full.find('/', i);
        const std::size_t end = slash == std::string::npos ? full.size() : slash;
        const std::string part = full.substr(i, end - i);
        if (part == "..") {
            // At the root there is nothing to drop, so "/../a" gives "/a"; links are not resolved,
            // and "/a/./b//../c" gives "/a/c".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = end + 1;
    }

    std::string result;
    for (const auto& part : parts) result += "/" + part;
    return result.empty() ? "/" : result;
}

bool SameFile(const std::string& a, const std::string& b) {
    // Equal text settles it before stat, so names of a file not yet created can match.
    if (ExpandFileName(a) == ExpandFileName(b)) return true;
    struct stat sa {
    }, sb{};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool SameFile(int fd, const std::string& path) {
    struct stat sa {
    }, sb{};
    if (::fstat(fd, &sa) != 0 || ::stat(path.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace morvane
