// The check that must pass before a source file is wiped: the output of an
// encryption or decryption, put through the inverse operation, gives the
// source's bytes again.
#pragma once

#include <functional>
#include <string>

#include "platform/rtl/ByteSink.h"
#include "platform/rtl/Exceptions.h"

namespace morvane {

// The check failed or could not be done; the source must not be wiped.
class EReadBackError final : public Exception {
public:
    using Exception::Exception;
};

// Runs `inverse`, which puts the output through the inverse operation into
// the sink it is given, and compares those bytes with the source's as they
// come; no copy of the plain text is written anywhere. It passes when both
// are equal, or when the inverse gives the source followed by fewer than 8
// zero bytes (the zero padding of the block layout). Raises EReadBackError
// otherwise (a difference stops the inverse at once); EAbort from the
// inverse passes through as it is.
//
// The caller builds the inverse from a fresh component of the same kind and
// settings as the one that wrote the output.
void CheckReadsBack(const std::string& source, const std::function<void(const TByteSink& sink)>& inverse);

}  // namespace morvane
