// The walk of -R: the files under the folders and files named on the
// command line, in a fixed order (each folder's entries sorted by name,
// depth first), without following symbolic links.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wipe/Wipe.h"

namespace morvane::cli {

// One name the walk met. A regular file has an empty Note; anything else
// the walk passes by says why in Note ("is a symbolic link"), and a name it
// could not read says why in Failure. Id is the file the walk found, so
// that a wipe can refuse whatever else the name leads to later.
struct TWalkEntry {
    std::string Path;
    std::uint64_t Size = 0;
    std::string Note;
    std::string Failure;
    TFileId Id;
};

struct TWalk {
    std::vector<TWalkEntry> Entries;
    // Every folder walked, each after the folders inside it, so that they
    // can be removed in this order once emptied.
    std::vector<std::string> Folders;
};

// Walks `roots` in the order given. A folder met twice (a bind mount of a
// folder inside itself) is walked once.
TWalk Walk(const std::vector<std::string>& roots);

}  // namespace morvane::cli
