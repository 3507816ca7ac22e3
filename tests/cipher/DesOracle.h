// OpenSSL's DES as the independent block transform of the tests.
#pragma once

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>

#include <cstring>

#include "support/TempDir.h"

namespace morvane::test {

class DesOracle {
public:
    explicit DesOracle(const Bytes& key8) {
        DES_cblock k;
        std::memcpy(k, key8.data(), 8);
        DES_set_key_unchecked(&k, &schedule_);
    }
    void Encrypt(std::uint8_t* block) { Run(block, DES_ENCRYPT); }
    void Decrypt(std::uint8_t* block) { Run(block, DES_DECRYPT); }

private:
    void Run(std::uint8_t* block, int direction) {
        DES_cblock in, out;
        std::memcpy(in, block, 8);
        DES_ecb_encrypt(&in, &out, &schedule_, direction);
        std::memcpy(block, out, 8);
    }
    DES_key_schedule schedule_{};
};

}  // namespace morvane::test
