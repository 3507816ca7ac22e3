// Unit102: TForm102, the DES window.
#pragma once

#include "cipher/des/Des.h"
#include "windows/CipherWindow.h"

namespace morvane {

class TForm102 final : public TCipherForm {
public:
    explicit TForm102(TApplication& app);
    TDES& DES1() const { return static_cast<TDES&>(Cipher()); }
};

}  // namespace morvane
