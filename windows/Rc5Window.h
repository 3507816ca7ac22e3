// Unit106: TForm106, the RC5 window.
//
// The cipher window with the number of rounds.
#pragma once

#include "cipher/rc5/Rc5.h"
#include "windows/CipherWindow.h"

namespace morvane {

class TForm106 final : public TCipherForm {
public:
    explicit TForm106(TApplication& app);
    TRC5& RC51() const { return static_cast<TRC5&>(Cipher()); }

    TLabel* Label4;
    TSpinEdit* SpinEdit1;

protected:
    void Configure(TJobSettings& settings) override;
};

}  // namespace morvane
