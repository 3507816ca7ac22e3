// Cryptit: TCrypt, the XOR file cipher component.
//
// Every byte of a file is combined with a key stream drawn from the run
// time's pseudo-random generator, seeded from the password; the same call
// encrypts and decrypts. SecurityLevel sets how many generator values lie
// between two key-stream bytes. Refusals are shown in error boxes through the
// dialog service and reported by CryptFile's result; file errors raise
// EInOutError. The output has the length of the input and no header.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/dialogs/Dialogs.h"
#include "platform/rtl/ByteSink.h"
#include "platform/rtl/ShortString.h"
#include "xor/SecurityLevel.h"

namespace morvane {

class TCrypt {
public:
    explicit TCrypt(IDialogs& dialogs);

    // Keeps the first 64 characters; with KeyValidation asks for the
    // password again ("Verify Password") and keeps the old one on a mismatch.
    void SetPassword(std::string_view value);
    // Stored only if the file can be opened as a source (a regular file for
    // reading and writing, anything else for reading).
    const std::string& InputFile() const { return FInputFile; }
    void SetInputFile(const std::string& path);
    void SetOutputFile(const std::string& path) { FOutputFile = path; }
    bool KeyValidation() const { return FKeyValidation; }
    void SetKeyValidation(bool on) { FKeyValidation = on; }
    TSecurityLevel SecurityLevel() const { return FSecurityLevel; }
    void SetSecurityLevel(TSecurityLevel level) { FSecurityLevel = level; }

    // True when the whole input was transformed into the output; false when
    // a refusal was shown and nothing was touched.
    bool CryptFile();

    // Called after each block of the file with the bytes done and the input
    // size; it may raise EAbort, and the output is then not created.
    std::function<void(std::uint64_t done, std::uint64_t total)> OnProgress;

    // When set, CryptFile hands its output here, piece by piece, instead of
    // writing the output file (which then need not be set).
    TByteSink OutputSink;
    // Open a regular input file for reading only (the command line); off,
    // as the window has it, a read-only file is "Input file not valid.".
    bool ReadOnlySource = false;
    // When set, sees every piece of the output as it goes out.
    TByteSink OnOutput;
    // Threads for a file pass whose key stream may start at any offset;
    // 0: every core the process may use.
    unsigned Threads = 0;
    // When 0 or more, the input is this open descriptor (standard input),
    // read from where it stands; the input file then only names it.
    int InputHandle = -1;
    // Off: the output must be a new file, also at the end (TCrypto's
    // ReplaceOutput).
    bool ReplaceOutput = true;

private:
    IDialogs& dialogs_;
    TShortString FPassword;
    bool FKeyValidation = true;
    std::string FInputFile;
    std::string FOutputFile;
    TSecurityLevel FSecurityLevel = slLow;
};

}  // namespace morvane
