// Which cipher, mode, RC5 rounds or XOR level a file without a header was
// made with, given its password: every combination is tried on the first
// MiB and judged as a decryption's output is.
//
// In CBC and CFB any IV serves: it garbles the first block alone, so the
// rest shows whether the mode is right; that block is left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cipher/Registry.h"
#include "job/FileMagic.h"
#include "job/Verdict.h"
#include "xor/SecurityLevel.h"

namespace morvane {

struct TCandidate {
    const TCipherInfo* Cipher = nullptr;
    TCipherMode Mode = ECBMode;           // block ciphers
    std::uint8_t Rounds = DefaultRounds;  // RC5
    TSecurityLevel Level = slLow;         // the XOR cipher
    TVerdict Verdict;
};

struct TIdentifyOptions {
    // RC5 rounds: 8, 12, 16 and 20, or every count from 0 to 255.
    bool AllRounds = false;
    IFileMagic* Magic = &TLibMagic::Process();
};

struct TIdentification {
    std::vector<TCandidate> Plausible;  // the strongest evidence first
    TVerdict AsItIs;                    // the file itself, as if it were a decryption's output
};

inline constexpr std::size_t IdentifyBytes = std::size_t{1} << 20;
// Each candidate is first tried on this many bytes; only one whose output
// is not plainly random is tried on the whole first MiB.
inline constexpr std::size_t ScreenBytes = 64 * 1024;

// Every candidate the cipher list gives, in its order; those whose key rule
// refuses a password of `keyLength` characters are left out.
std::vector<TCandidate> Candidates(std::size_t keyLength, bool allRounds);

// Raises EInOutError when `path` cannot be read.
TIdentification Identify(const std::string& path, const std::string& key, const TIdentifyOptions& options);

// "des ecb", "rc5 cbc 12 rounds", "xor high"
std::string Describe(const TCandidate& candidate);
// The names of the modes and levels, as the command line spells them.
const char* ModeName(TCipherMode mode);
const char* LevelName(TSecurityLevel level);

}  // namespace morvane
