// The notes morvane-cli prints on standard error about options that do
// less than they seem to (none with --quiet); they never stop a run.
#pragma once

#include "cli/Options.h"

namespace morvane::cli {

// --iv in ECB, where no IV is used, and an IV longer than the block, of
// which only the first characters count.
void NoteIVector(const Options& options);

}  // namespace morvane::cli
