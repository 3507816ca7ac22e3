#include "cli/Notes.h"

#include "cli/Complain.h"
#include "platform/rtl/Cp1252.h"

namespace morvane::cli {

namespace {

// Every block cipher on offer works on blocks of 8 bytes; the register the
// IV fills is one block.
constexpr std::size_t BlockBytes = 8;

}  // namespace

void NoteIVector(const Options& o) {
    // -c auto: the cipher and mode are not known yet.
    if (o.quiet || !o.iv || o.cipher == nullptr || o.cipher->Kind != TCipherKind::Block) return;
    if (o.mode == ECBMode) return Note("--iv is not used in ECB mode");
    const std::size_t length = Utf8ToCp1252(*o.iv).size();
    if (length > BlockBytes)
        Note(std::string(o.cipher->Title) + " uses only the first " + std::to_string(BlockBytes) + " of the " +
             std::to_string(length) + " characters of the IV");
}

}  // namespace morvane::cli
