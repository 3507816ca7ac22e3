// TCipherForm: the window shared by the five block and stream ciphers.
//
// A password, a source and an output file, Encrypt and Decrypt, and the
// wiping of the source afterwards. TForm102 to TForm106 (Unit102 to Unit106)
// give what differs.
#pragma once

#include <memory>

#include "cipher/CipherBase.h"
#include "cipher/Registry.h"
#include "platform/forms/Controls.h"
#include "windows/FileJobForm.h"

namespace morvane {

// How one cipher window differs from the others: its cipher, names,
// captions and places.
struct TCipherFormSettings {
    const char* Cipher;     // its name in the cipher list, "blowfish"
    const char* Name;       // the window's object name, "Form104"
    const char* Caption;    // at start
    const char* Algorithm;  // caption after closing, and what the running captions begin with
    const char* Finished;   // caption when an operation has ended
    TBounds Bounds;         // outer place and size
    TBounds CheckBox;       // "Wipe Source File"
    int ButtonsTop;         // the row of Encrypt, Decrypt and Close
    bool ClearsOnClose;     // closing empties the three boxes
};

class TCipherForm : public TFileJobForm {
public:
    ~TCipherForm() override;

    void FormClose() override;

protected:
    TCipherForm(TApplication& app, const TCipherFormSettings& form);

    TCrypto& Cipher() const { return *cipher_; }
    // This window's settings of a run beyond the key and the mode (RC5's
    // rounds); the job puts them on the component.
    virtual void Configure(TJobSettings&) {}

private:
    void Run(bool encrypt) override;
    std::string Suspects() const override;

    const TCipherFormSettings& form_;
    const TCipherInfo& info_;
    std::unique_ptr<TCrypto> cipher_;
};

}  // namespace morvane
