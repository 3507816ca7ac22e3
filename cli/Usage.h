// The usage and help texts of morvane-cli; the ciphers come from the
// cipher list.
#pragma once

#include <string>

namespace morvane::cli {

std::string UsageText();
std::string HelpText();

}  // namespace morvane::cli
