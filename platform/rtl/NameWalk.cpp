#include "platform/rtl/NameWalk.h"

#include <limits.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <deque>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IoCodes.h"

namespace morvane {

namespace {

// As many links as the kernel follows in one lookup.
constexpr int MaxLinks = 40;

bool Shared(const struct stat& folder, mode_t writers) {
    return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & writers) != 0;
}

bool MineOrTheFolders(const struct stat& folder, const struct stat& entry) {
    return entry.st_uid == ::geteuid() || entry.st_uid == folder.st_uid;
}

void Split(const std::string& path, std::deque<std::string>& into, bool front) {
    std::deque<std::string> parts;
    for (std::size_t i = 0; i < path.size();) {
        const std::size_t slash = path.find('/', i);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > i) parts.push_back(path.substr(i, end - i));
        i = end + 1;
    }
    if (front) into.insert(into.begin(), parts.begin(), parts.end());
    else into.insert(into.end(), parts.begin(), parts.end());
}

// `done` is "" for the root.
std::string Join(const std::string& done, const std::string& name) { return done + "/" + name; }

std::string Rest(std::string path, const std::deque<std::string>& rest) {
    for (const auto& part : rest) path = Join(path, part);
    return path;
}

bool OnProc(const std::string& folder) {
    struct statfs fs {};
    return ::statfs(folder.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// ".." after `done`: what the walk has resolved is only ever a real folder
// (a link the kernel follows names a pipe or a socket, never a folder), so
// dropping its last component gives the parent the kernel would take.
std::string Parent(const std::string& done) {
    if (done.empty()) return done;  // the root's parent is the root
    const std::size_t slash = done.rfind('/');
    if (slash == std::string::npos || done.compare(slash + 1, std::string::npos, "..") == 0) return done + "/..";
    return done.substr(0, slash);
}

}  // namespace

bool MayFollowLink(const struct stat& folder, const struct stat& link) {
    return !Shared(folder, S_IWOTH) || MineOrTheFolders(folder, link);
}

bool MayWriteExisting(const struct stat& folder, const struct stat& file) {
    return !Shared(folder, S_IWOTH | S_IWGRP) || MineOrTheFolders(folder, file);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A walk over the text of the path, as the kernel's lookup goes: each
// component in turn, a link's target put in its place.
TWalkedPath WalkPath(const std::string& path) {
    TWalkedPath walk;
    std::string done = !path.empty() && path[0] == '/' ? "" : ".";
    std::deque<std::string> rest;
    Split(path, rest, false);
    int links = 0;
    while (!rest.empty()) {
        const std::string part = rest.front();
        rest.pop_front();
        if (part == ".") continue;
        if (part == "..") {
            done = Parent(done);
            continue;
        }
        const std::string next = Join(done, part);
        struct stat st {};
        if (::lstat(next.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
            done = next;
            continue;
        }
        walk.Path = Rest(next, rest);
        if (!S_ISLNK(st.st_mode)) return walk;  // missing: the open tells
        const std::string folderPath = done.empty() ? "/" : done;
        struct stat folder {};
        if (::stat(folderPath.c_str(), &folder) != 0 || !MayFollowLink(folder, st)) {
            walk.Refused = next;
            return walk;
        }
        if (++links > MaxLinks) {
            walk.Loop = true;
            return walk;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(next.c_str(), target.data(), target.size());
        if (n <= 0) return walk;
        target.resize(static_cast<std::size_t>(n));
        // A descriptor's link in /proc may name a pipe or a socket
        // ("pipe:[1234]"), not a path: the kernel follows it.
        if (target[0] != '/' && target.find(":[") != std::string::npos && OnProc(folderPath)) {
            done = next;
            walk.KernelLink = rest.empty();
            continue;
        }
        if (target[0] == '/') done.clear();
        Split(target, rest, true);
    }
    walk.Path = done.empty() ? "/" : done;
    if (!path.empty() && path.back() == '/') walk.Path += "/";
    return walk;
}

TWalkedPath WalkLinks(const std::string& path) {
    TWalkedPath walk = WalkPath(path);
    if (!walk.Refused.empty()) throw EInOutError(IoCode::FileAccessDenied, path);
    if (walk.Loop) RaiseIoError(ELOOP, path);
    return walk;
}

}  // namespace morvane
