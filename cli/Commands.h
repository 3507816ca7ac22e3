// The commands of morvane-cli over the core components.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "cli/Options.h"
#include "job/FileJob.h"
#include "wipe/Wipe.h"

namespace morvane::cli {

// Raises the components' own exceptions on failure. With --wipe the source
// is wiped only after the output read back to it.
void RunEncryptDecrypt(const Options& options);

// The steps of RunEncryptDecrypt, for a run over many files: the refusals
// that need no password; the settings of every file, with the password
// read (and a random IV announced) once; one file's job.
void CheckFiles(const Options& options);
TJobSettings JobSettings(const Options& options);
using TJobProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;
// Gives the verdict on a decryption's output, for the caller to note.
// `sourceId`, when set, is the only file that --wipe may destroy under the
// source's name.
std::optional<TVerdict> RunJob(const Options& options, const TCipherInfo& cipher, const TJobSettings& settings,
                               const TJobProgress& progress, const std::optional<TFileId>& sourceId = {});

// Wipes each file in turn, going on after a failure (reported on standard
// error); true when every file is gone.
bool RunWipe(const Options& options);

}  // namespace morvane::cli
