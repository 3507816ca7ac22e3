// Unit103: TForm103, the IDEA window.
#pragma once

#include "cipher/idea/Idea.h"
#include "windows/CipherWindow.h"

namespace morvane {

class TForm103 final : public TCipherForm {
public:
    explicit TForm103(TApplication& app);
    TIDEA& IDEA1() const { return static_cast<TIDEA&>(Cipher()); }
};

}  // namespace morvane
