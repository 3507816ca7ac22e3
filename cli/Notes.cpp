#include "cli/Notes.h"

#include <iostream>

#include "platform/rtl/Cp1252.h"

namespace morvane::cli {

namespace {

// Every block cipher on offer works on blocks of 8 bytes; the register the
// IV fills is one block.
constexpr std::size_t BlockBytes = 8;

}  // namespace

void NoteIVector(const Options& o) {
    if (o.quiet || !o.iv || o.cipher->Kind != TCipherKind::Block) return;
    if (o.mode == "ecb") {
        std::cerr << "morvane-cli: note: --iv is not used in ECB mode\n";
        return;
    }
    const std::size_t length = Utf8ToCp1252(*o.iv).size();
    if (length > BlockBytes)
        std::cerr << "morvane-cli: note: " << o.cipher->Title << " uses only the first " << BlockBytes << " of the "
                  << length << " characters of the IV\n";
}

}  // namespace morvane::cli
