// Unit105: TForm105, the RC4 window.
#pragma once

#include "cipher/rc4/Rc4.h"
#include "windows/CipherWindow.h"

namespace morvane {

class TForm105 final : public TCipherForm {
public:
    explicit TForm105(TApplication& app);
    TRC4& RC41() const { return static_cast<TRC4&>(Cipher()); }
};

}  // namespace morvane
