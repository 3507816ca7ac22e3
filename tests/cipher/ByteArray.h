// One byte-array operation through a component's public interface.
#pragma once

#include <string_view>

#include "cipher/CipherBase.h"
#include "support/TempDir.h"

namespace morvane::test {

inline std::string_view AsKey(const Bytes& key) { return {reinterpret_cast<const char*>(key.data()), key.size()}; }

// Encrypts or decrypts `in` (at most 4096 bytes) with the component's key;
// the result has the length the component reports.
inline Bytes RunByteArray(TCrypto& c, const Bytes& in, bool encrypt, bool keepSetup = false,
                          TCipherMode mode = ECBMode) {
    Bytes out((in.size() + 7) / 8 * 8);
    c.SetInputType(SourceByteArray);
    c.SetCipherMode(mode);
    c.InputPointer = in.data();
    c.OutputPointer = out.data();
    c.SetInputLength(static_cast<std::uint16_t>(in.size()));
    encrypt ? c.Encrypt(keepSetup) : c.Decrypt(keepSetup);
    out.resize(c.InputLength());
    return out;
}

}  // namespace morvane::test
