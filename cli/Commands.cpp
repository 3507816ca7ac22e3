#include "cli/Commands.h"

#include <sys/random.h>

#include <cerrno>
#include <iostream>

#include "cli/Ciphers.h"
#include "cli/Password.h"
#include "exec/ReadBack.h"
#include "exec/Wipe.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/IoCodes.h"
#include "xor/XorFileCipher.h"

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

TCipherMode ModeOf(const std::string& mode) { return mode == "cbc" ? CBCMode : mode == "cfb" ? CFBMode : ECBMode; }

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

// Everything one run of the chosen cipher needs, so that the read-back
// check can run the inverse on a fresh component with the same settings.
struct Job {
    const Options& options;
    std::string password;  // key characters (Windows-1252)
    std::string iv;        // the IVector text in cbc and cfb
    ~Job() { WipeString(password); }
};

void RunXor(const Job& job, const std::string& from, const std::string& to) {
    RefusalDialogs dialogs;
    TCrypt crypt(dialogs);
    crypt.SetKeyValidation(false);
    crypt.SetPassword(job.password);
    crypt.SetInputFile(from);
    dialogs.ThrowIfRefused();
    crypt.SetOutputFile(to);
    const std::string level = job.options.level.value_or("low");
    crypt.SetSecurityLevel(level == "high" ? slHigh : level == "medium" ? slMedium : slLow);
    const bool done = crypt.CryptFile();
    dialogs.ThrowIfRefused();
    if (!done) throw Exception("The file was not processed");
}

void Transform(const Job& job, bool encrypt, const std::string& from, const std::string& to) {
    if (job.options.cipher == "xor") return RunXor(job, from, to);
    auto cipher = MakeCipher(job.options.cipher, job.options.rounds.value_or(8));
    cipher->SetInputType(SourceFile);
    cipher->SetInputFilePath(from);
    cipher->SetOutputFilePath(to);
    cipher->SetCipherMode(ModeOf(job.options.mode));
    cipher->SetIVector(job.iv);
    cipher->SetKey(job.password);
    encrypt ? cipher->Encrypt(false) : cipher->Decrypt(false);
}

}  // namespace

void RunEncryptDecrypt(const Options& o) {
    const bool encrypt = o.command == Command::Encrypt;
    const std::string& source = o.files[0];
    const std::string& output = o.files[1];

    Job job{o, {}, {}};
    const bool chained = o.mode != "ecb";
    if (chained) job.iv = o.iv ? Utf8ToCp1252(*o.iv) : RandomIVector();
    job.password = ReadPassword(o, encrypt);

    Transform(job, encrypt, source, output);
    if (chained && !o.iv && !o.quiet) std::cerr << "IV: " << job.iv << '\n';

    if (o.wipe) {
        CheckReadsBack(source, output,
                       [&](const std::string& from, const std::string& to) { Transform(job, !encrypt, from, to); });
        WipeFile(source, 100);
    }
}

bool RunWipe(const Options& o) {
    bool allGone = true;
    for (const auto& file : o.files) {
        try {
            WipeFile(file, 100);
        } catch (const EWipeError& e) {
            std::cerr << "morvane-cli: " << e.Message() << '\n';
            allGone = false;
        }
    }
    return allGone;
}

}  // namespace morvane::cli
