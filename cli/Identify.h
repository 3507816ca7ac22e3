// morvane-cli identify, and -c auto of decrypt: which cipher, mode, rounds
// or level a file was made with, found by trying them all.
#pragma once

#include "cli/Options.h"
#include "job/FileJob.h"

namespace morvane::cli {

// Prints the plausible candidates, ranked, as a table or as JSON; false
// when none fits.
bool RunIdentify(const Options& options);

// -c auto reads SOURCE twice, to choose and then to decrypt, and only a
// regular file gives the same bytes both times (a pipe would lose what the
// choice read). Raises EFileRefused for anything else.
void CheckAutoSource(const std::string& source);

// The one plausible candidate for decrypting `source` with the key in
// `settings`, whose mode, IV, rounds and level it sets. Raises Exception
// when none or several fit (naming them), or when the one found needs an IV
// that was not given.
const TCipherInfo& ChooseCandidate(const Options& options, const std::string& source, TJobSettings& settings);

}  // namespace morvane::cli
