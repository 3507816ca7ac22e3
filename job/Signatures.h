// Signatures long enough to be evidence on their own. Compressed,
// packed and media files look like random bytes but for their first few:
// a decryption with a wrong key starts with one of these by chance with a
// probability of at most 2^-32 each.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane {

// True when `head` carries one of the signatures of at least 32 bits at its
// place, starting below `startsBelow`.
bool HasStrongSignature(const std::uint8_t* head, std::size_t size, std::size_t startsBelow);

}  // namespace morvane
