// Unit104: TForm104, the Blowfish window.
#pragma once

#include "cipher/blowfish/Blowfish.h"
#include "windows/CipherWindow.h"

namespace morvane {

class TForm104 final : public TCipherForm {
public:
    explicit TForm104(TApplication& app);
    TBlowFish& BlowFish1() const { return static_cast<TBlowFish&>(Cipher()); }
};

}  // namespace morvane
