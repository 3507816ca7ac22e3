// Rc4unit: TRC4, the RC4 (ARCFOUR) stream cipher as a cipher component.
//
// The key bytes are all the characters of Key (1 to 255). One key stream
// runs over the whole input: the state stays in the component between the
// chunks of a file, and with KeepSetup true between calls, so a file comes
// out as RC4 over its whole content in one piece, as long as the input.
// Encryption and decryption are the same operation; CipherMode and IVector
// have no effect (BlockSize 0 leaves the base nothing to set up).
#pragma once

#include <cstdint>

#include "cipher/CipherBase.h"

namespace morvane {

class TRC4 final : public TCrypto {
public:
    TRC4() = default;
    ~TRC4() override;

protected:
    // No blocks: the data passes below are the cipher's own and never call these.
    void EncipherBlock() override {}
    void DecipherBlock() override {}
    void SetupKey() override;
    void EncryptData() override;
    void DecryptData() override;
    // The file pass's runs, in place, of any length.
    void StreamRun(bool encrypt, std::uint8_t* data, std::size_t length) override;
    bool BatchSlotsThreadSafe() const override { return true; }

private:
    // The key stream over `length` bytes of `in`, combined into `out`.
    void Generate(const std::uint8_t* in, std::uint8_t* out, std::size_t length);

    // The permutation S, one value to a 32-bit word: the generator works on
    // it where it lives, from chunk to chunk, and words spare it the
    // partial-register work of bytes.
    std::uint32_t StateTable[256] = {};
    std::uint8_t IndexX = 0;  // the generator's counter i
    std::uint8_t IndexY = 0;  // the generator's index j
    // False until a key set-up succeeds, and again after one fails: the
    // all-zero state would give a key stream of zeros, i.e. the plain text.
    bool Keyed = false;
};

}  // namespace morvane
