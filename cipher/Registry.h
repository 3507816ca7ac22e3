// The six ciphers the system offers, in one list: their command-line
// names, how to make each, its default file extension and its key rule.
// The command line, the windows' read-back twins and the vector tests all
// read from here, so adding a cipher means adding one entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "cipher/CipherBase.h"

namespace morvane {

enum class TCipherKind : std::uint8_t {
    Block,    // a TCrypto with 8-byte blocks: ECB, CBC and CFB
    Stream,   // a TCrypto that keeps the length and has no modes (RC4)
    XorFile,  // TCrypt, the XOR file cipher: no TCrypto, a security level instead
};

struct TCipherInfo {
    std::string_view Name;   // as the command line spells it: "blowfish"
    std::string_view Title;  // as messages name it: "Blowfish"
    TCipherKind Kind;
    std::string_view Extension;  // the default file extension: ".bf"
    std::string_view KeyRule;    // one line for help texts

    // The password's characters that count (0: all of them), and the
    // lengths the cipher accepts (MaxKey 0: any up to the 255 of a key).
    std::size_t UsedKey;
    std::size_t MinKey;
    std::size_t MaxKey;
    bool KeyRuleOnDecrypt;  // false: files written before the rule stay readable

    bool HasRounds;  // RC5's number of rounds
    bool HasLevel;   // the XOR cipher's security level

    // A fresh component; null for the XOR cipher, which is no TCrypto.
    std::unique_ptr<TCrypto> (*Make)(std::uint8_t rounds);
};

inline constexpr std::uint8_t DefaultRounds = 8;

// Every cipher, in the order the command line lists them.
std::span<const TCipherInfo> Ciphers();

// The entry named `name`, or null.
const TCipherInfo* FindCipher(std::string_view name);

// Why the cipher refuses a key of `length` characters, in the component's
// own words ("Blowfish needs a password of 8 to 65 characters"); empty
// when it takes it.
std::string KeyRefusal(const TCipherInfo& cipher, bool encrypt, std::size_t length);

}  // namespace morvane
