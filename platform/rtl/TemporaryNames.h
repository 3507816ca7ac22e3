// The names of the named temporary files an output is written under, and
// the sweep that removes the ones a run left behind.
//
// A temporary is named ".NAME.xxxxxx.morvane-part" beside the output NAME,
// and its writer holds an exclusive lock (flock) on it for as long as it
// exists. A run that ended without its handlers (SIGKILL, a power cut)
// leaves the file and no lock; the next output written in that folder
// removes such files: only regular files of this user, named so, that no
// live writer holds locked. Another user's files are never touched.
#pragma once

#include <string>
#include <string_view>

namespace morvane {

// A fresh temporary name in the folder of `target` (which it begins with).
std::string TemporaryName(const std::string& target);

// `name` (without folder) is one TemporaryName makes.
bool IsTemporaryName(std::string_view name);

// Takes the writer's lock on an open temporary; false when the file
// system has no locks (a sweep can then take none either) or someone
// holds it (a sweep about to remove it).
bool LockTemporary(int fd) noexcept;

// Removes the stale temporaries of this user in `folder`. A folder that
// cannot be read is left alone: the sweep is a courtesy of this run, not
// its work.
void RemoveStaleTemporaries(const std::string& folder);

}  // namespace morvane
