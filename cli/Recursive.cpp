/*
 * Collects the regular files, the things passed by, the failures and the folders below a list of
 * roots. Visit tells by lstat what a name is and hands folders to Descend, which calls Visit for
 * each name inside, so the two recurse through the tree. A failure becomes an entry and the walk
 * goes on.
 */
#include "cli/Recursive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#include "platform/rtl/FileKind.h"

namespace morvane::cli {

namespace {

std::string Join(const std::string& folder, const std::string& name) {
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

class TWalker {
public:
    TWalk Result;

    void Visit(const std::string& path) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) return Fail(path, errno);
        if (S_ISREG(st.st_mode)) {
            Result.Entries.push_back({path, static_cast<std::uint64_t>(st.st_size), {}, {}, {st.st_dev, st.st_ino}});
        } else if (S_ISDIR(st.st_mode)) {
            Descend(path, st);
        } else {
            Result.Entries.push_back({path, 0, std::string("is ") + FileKind(st.st_mode), {}, {}});
        }
    }

private:
    void Fail(const std::string& path, int err) { Result.Entries.push_back({path, 0, {}, std::strerror(err), {}}); }

    // The names are read and the folder closed before any is visited, so
    // that a deep tree holds no descriptors open.
    void Descend(const std::string& path, const struct stat& seen) {
        // Noted before the open, so a folder that fails is not tried again. Device and inode are
        // the key: the roots a and ./a are one folder.
        if (!walked_.insert({seen.st_dev, seen.st_ino}).second) return;
        // O_NOFOLLOW and the identity check: a folder swapped for a link
        // after the lstat is not followed.
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return Fail(path, errno);
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino) {
            ::close(fd);
            return Fail(path, ENOENT);
        }
        // On success the stream owns fd and closedir closes it; on failure fd is still ours to
        // close.
        DIR* dir = ::fdopendir(fd);
        if (dir == nullptr) {
            const int err = errno;
            ::close(fd);
            return Fail(path, err);
        }
        std::vector<std::string> names;
        errno = 0;
        while (const dirent* e = ::readdir(dir)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
            // readdir returns null both at the end and on an error; only errno tells them apart,
            // so it is cleared before each call.
            errno = 0;
        }
        const int err = errno;
        ::closedir(dir);
        // The names read before an error are dropped: nothing inside this folder is visited.
        if (err != 0) return Fail(path, err);
        std::sort(names.begin(), names.end());
        for (const auto& name : names) Visit(Join(path, name));
        // Reached even when something inside failed, so a folder listed here is not necessarily
        // one that can be emptied.
        Result.Folders.push_back(path);
    }

    std::set<std::pair<dev_t, ino_t>> walked_;
};

}  // namespace

TWalk Walk(const std::vector<std::string>& roots) {
    TWalker walker;
    for (const auto& root : roots) walker.Visit(root);
    return std::move(walker.Result);
}

}  // namespace morvane::cli
