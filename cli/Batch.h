// A run of morvane-cli over many files (-R): the walk's files, each to its
// default output name (or wiped), several at once on the cores the process
// may use. Each output is committed as its file completes, and each file's
// outcome is one line on standard error ("NAME: encrypted -> NAME.bf",
// "NAME: skipped: ...", "NAME: failed: ..."), followed by a summary.
//
// A stop signal ends the run in order: the files done stay done, a file in
// progress leaves no output (a wipe in progress is finished), no other file
// is started, the summary says which were not, and the process then ends
// as the signal would have ended it.
#pragma once

#include "cli/Options.h"

namespace morvane::cli {

// True when every file was done or passed by as none of the run's business
// (a link, a device, a file with the wrong extension); false when one
// failed or was left because its output exists.
bool RunMany(const Options& options);

}  // namespace morvane::cli
