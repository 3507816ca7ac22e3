// What morvane-cli says of the verdict on a decryption's output: a note
// after every decryption, and why a wipe was refused.
#pragma once

#include <string>

#include "job/Verdict.h"

namespace morvane::cli {

// "standard output" for "-".
std::string OutputName(const std::string& output);

// The note on standard error: the output looks like random data, or what
// it looks like, or that nothing can be told.
void NoteVerdict(const TVerdict& verdict, const std::string& output);
// The same note's text, or empty when there is none.
std::string VerdictNote(const TVerdict& verdict, const std::string& output);

// Why SOURCE was not wiped, without the program's prefix.
std::string WipeRefusal(const EVerdictError& e, const std::string& output);

}  // namespace morvane::cli
