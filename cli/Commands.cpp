#include "cli/Commands.h"

#include <sys/random.h>

#include <cerrno>
#include <iostream>

#include "cli/Ciphers.h"
#include "cli/Password.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/IoCodes.h"
#include "xor/Cryptit.h"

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

// The XOR cipher shows its refusals in error boxes; here the first one
// becomes the failure of the command.
class RefusalDialogs final : public IDialogs {
public:
    void ShowError(const std::string& message) override {
        if (refusal_.empty()) refusal_ = message;
    }
    std::string InputBox(const std::string&, const std::string&, const std::string& defaultValue, bool) override {
        return defaultValue;  // never asked: KeyValidation is off
    }
    void ThrowIfRefused() const {
        if (!refusal_.empty()) throw Exception(refusal_);
    }

private:
    std::string refusal_;
};

void RunXor(const Options& o) {
    RefusalDialogs dialogs;
    TCrypt crypt(dialogs);
    crypt.SetKeyValidation(false);
    std::string password = ReadPassword(o, o.command == Command::Encrypt);
    crypt.SetPassword(password);
    WipeString(password);
    crypt.SetInputFile(o.files[0]);
    dialogs.ThrowIfRefused();
    crypt.SetOutputFile(o.files[1]);
    const std::string level = o.level.value_or("low");
    crypt.SetSecurityLevel(level == "high" ? slHigh : level == "medium" ? slMedium : slLow);
    const bool done = crypt.CryptFile();
    dialogs.ThrowIfRefused();
    if (!done) throw Exception("The file was not processed");
}

}  // namespace

void RunEncryptDecrypt(const Options& o) {
    if (o.cipher == "xor") return RunXor(o);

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
