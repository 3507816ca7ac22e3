// The 8-bit character set of keys and passwords: Windows-1252, so that text
// typed here gives the same bytes as on the system where files were made.
#pragma once

#include <string>
#include <string_view>

namespace morvane {

// UTF-8 text -> Windows-1252 bytes. Raises EConvertError for invalid UTF-8
// or a character that the code page lacks, naming the character.
std::string Utf8ToCp1252(std::string_view utf8);

// Windows-1252 bytes -> UTF-8 (the five unassigned codes map to U+0081 etc.).
std::string Cp1252ToUtf8(std::string_view bytes);

}  // namespace morvane
