// OpenSSL's DES as the independent block transform of the tests, and its
// own ECB, CBC and CFB-64 code as the independent modes.
#pragma once

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>

#include <cstring>

#include "cipher/CipherBase.h"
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

    // The output of a whole pass in `mode` as the component lays it out: ECB
    // and CBC first zero-pad the data to whole blocks, CFB keeps its length.
    // `iv8` is the register's 8 bytes (unused in ECB).
    Bytes Pass(TCipherMode mode, bool encrypt, const Bytes& iv8, Bytes data) {
        if (mode != CFBMode) data.resize((data.size() + 7) / 8 * 8, 0);
        Bytes out(data.size());
        if (data.empty()) return out;
        DES_cblock iv = {};
        if (mode != ECBMode) std::memcpy(iv, iv8.data(), 8);
        const long n = static_cast<long>(data.size());
        const int direction = encrypt ? DES_ENCRYPT : DES_DECRYPT;
        switch (mode) {
            case ECBMode:
                for (std::size_t p = 0; p < data.size(); p += 8) {
                    std::memcpy(out.data() + p, data.data() + p, 8);
                    Run(out.data() + p, direction);
                }
                break;
            case CBCMode: DES_ncbc_encrypt(data.data(), out.data(), n, &schedule_, &iv, direction); break;
            case CFBMode: {
                int used = 0;
                DES_cfb64_encrypt(data.data(), out.data(), n, &schedule_, &iv, &used, direction);
                break;
            }
        }
        return out;
    }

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
