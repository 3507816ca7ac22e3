// Unit101: TForm101, the XOR window.
//
// TCrypt at one of three levels, with the password asked again for
// verification and the source wiped afterwards on request.
#pragma once

#include "platform/forms/Controls.h"
#include "windows/FileJobForm.h"
#include "windows/RefusalCounter.h"
#include "xor/XorFileCipher.h"

namespace morvane {

class TForm101 final : public TFileJobForm {
    // Before Crypt1, which shows its boxes through it.
    TRefusalCounter refusals_;

public:
    explicit TForm101(TApplication& app);
    ~TForm101() override;

    TLabel* Label4;
    TGroupBox* GroupBox1;
    TRadioButton* RadioButton1;
    TRadioButton* RadioButton2;
    TRadioButton* RadioButton3;

    TCrypt Crypt1;

    void FormClose() override { SetCaption("XOR Algorithm"); }

private:
    void Run(bool encrypt) override;
    std::string Suspects() const override { return "the password or the encryption level"; }
    TSecurityLevel Level() const;
};

}  // namespace morvane
