#include "cli/Commands.h"

#include <sys/random.h>

#include <cerrno>
#include <iostream>

#include "cli/Ciphers.h"
#include "cli/Password.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/IoCodes.h"

namespace morvane::cli {

namespace {

// Eight characters "!" to "}" from the system's secure random source.
std::string RandomIVector() {
    std::string iv;
    while (iv.size() < 8) {
        unsigned char b;
        if (::getrandom(&b, 1, 0) != 1) RaiseIoError(errno, "getrandom");
        if (b < 186) iv += static_cast<char>(33 + b % 93);  // 186 = 2 * 93: no bias
    }
    return iv;
}

TCipherMode ModeOf(const std::string& mode) {
    return mode == "cbc" ? CBCMode : mode == "cfb" ? CFBMode : ECBMode;
}

}  // namespace

void RunEncryptDecrypt(const Options& o) {
    const bool encrypt = o.command == Command::Encrypt;
    const std::string& source = o.files[0];
    const std::string& output = o.files[1];

    auto cipher = MakeCipher(o.cipher, o.rounds.value_or(8));
    cipher->SetInputType(SourceFile);
    cipher->SetInputFilePath(source);
    cipher->SetOutputFilePath(output);
    cipher->SetCipherMode(ModeOf(o.mode));
    const bool chained = o.mode != "ecb";
    std::string iv;
    if (chained) {
        iv = o.iv ? Utf8ToCp1252(*o.iv) : RandomIVector();
        cipher->SetIVector(iv);
    }

    std::string password = ReadPassword(o, encrypt);
    cipher->SetKey(password);
    WipeString(password);

    encrypt ? cipher->Encrypt(false) : cipher->Decrypt(false);

    if (chained && !o.iv && !o.quiet) std::cerr << "IV: " << iv << '\n';
}

}  // namespace morvane::cli
