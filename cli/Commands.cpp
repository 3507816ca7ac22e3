#include "cli/Commands.h"

#include <sys/random.h>

#include <cerrno>
#include <iostream>

#include "cli/Password.h"
#include "exec/Wipe.h"
#include "job/FileJob.h"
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

TCipherMode ModeOf(const std::string& mode) { return mode == "cbc" ? CBCMode : mode == "cfb" ? CFBMode : ECBMode; }

TSecurityLevel LevelOf(const std::string& level) {
    return level == "high" ? slHigh : level == "medium" ? slMedium : slLow;
}

// The command line wipes in this process, with the whole file read back.
class TDirectWiper final : public IWiper {
public:
    void Wipe(const std::string& path) override { WipeFile(path, 100); }
};

}  // namespace

void RunEncryptDecrypt(const Options& o) {
    const bool encrypt = o.command == Command::Encrypt;
    const TCipherInfo& cipher = *FindCipher(o.cipher);

    TJobSettings settings;
    const bool chained = o.mode != "ecb";
    settings.Mode = ModeOf(o.mode);
    if (chained) settings.IVector = o.iv ? Utf8ToCp1252(*o.iv) : RandomIVector();
    settings.Rounds = static_cast<std::uint8_t>(o.rounds.value_or(DefaultRounds));
    settings.Level = LevelOf(o.level.value_or("low"));
    settings.Key = ReadPassword(o, encrypt);

    TDirectWiper wiper;
    TFileJob job(cipher, encrypt, o.files[0], o.files[1], settings);
    job.WipeSource = o.wipe;
    job.Wiper = &wiper;
    job.Run();
    if (chained && !o.iv && !o.quiet) std::cerr << "IV: " << settings.IVector << '\n';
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
