// The check that must pass before a source file is wiped: the output of an
// encryption or decryption, put through the inverse operation, gives the
// source's bytes again.
#pragma once

#include <functional>
#include <string>

#include "platform/rtl/Exceptions.h"

namespace morvane {

// The check failed or could not be done; the source must not be wiped.
class EReadBackError final : public Exception {
public:
    using Exception::Exception;
};

// Runs inverse(output, copy) into a new file beside the source and compares
// the copy with the source. It passes when both are equal, or when the copy
// is the source followed by fewer than 8 zero bytes (the zero padding of
// the block layout). The copy is wiped afterwards: it holds what the source
// holds. Raises EReadBackError otherwise; EAbort from the inverse passes
// through as it is.
//
// The caller builds the inverse from a fresh component of the same kind and
// settings as the one that wrote the output.
void CheckReadsBack(const std::string& source, const std::string& output,
                    const std::function<void(const std::string& from, const std::string& to)>& inverse);

}  // namespace morvane
