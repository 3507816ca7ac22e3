// The block and stream ciphers by their command-line names.
#pragma once

#include <memory>
#include <string>

#include "cipher/CipherBase.h"
#include "cli/Options.h"

namespace morvane::cli {

// True for every name --cipher accepts ("xor" included).
bool IsCipherName(const std::string& name);

// A fresh component for a TCrypto cipher; `rounds` is for rc5.
std::unique_ptr<TCrypto> MakeCipher(const std::string& name, int rounds);

}  // namespace morvane::cli
