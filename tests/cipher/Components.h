// The ciphers of the cipher list that are components, as test parameters:
// the XOR cipher, which is none, is left out.
#pragma once

#include <ostream>
#include <vector>

#include "cipher/Registry.h"

namespace morvane::test {

struct Component {
    const TCipherInfo* info;
};

inline void PrintTo(const Component& c, std::ostream* os) { *os << c.info->Name; }

inline std::vector<Component> Components() {
    std::vector<Component> list;
    for (const TCipherInfo& c : Ciphers())
        if (c.Make != nullptr) list.push_back({&c});
    return list;
}

}  // namespace morvane::test
