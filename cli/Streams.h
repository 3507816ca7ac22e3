// Standard input and output, terminals and devices as SOURCE and OUTPUT:
// what morvane-cli refuses about them before it asks for the password, and
// the descriptor it reads for SOURCE -.
#pragma once

#include "cli/Options.h"

namespace morvane::cli {

// Descriptor 0 for SOURCE -, read itself from where it stands (never
// reopened through a path, which would start a file again at its start and
// cannot open a socket); -1 for a named SOURCE.
int SourceDescriptor(const Options& options);

// Refuses, before anything is read or written:
//  - SOURCE - when the password comes from the same pipe, socket or file
//    (--password-fd 3 3<&0, --password-file /dev/stdin): EUsageError;
//  - SOURCE and OUTPUT that are one regular file through a stream
//    (SRC - >>SRC, - OUT <OUT), as cat(1) does;
//  - encrypted data to a terminal, named (/dev/tty) or standard output;
//  - a block device as OUTPUT without --force.
void CheckStreams(const Options& options);

}  // namespace morvane::cli
