// Every diagnostic of morvane-cli, in one form on standard error:
// "morvane-cli: [NAME: ]message".
#pragma once

#include <string>

namespace morvane::cli {

// NAME is the file the message is about, or empty; standard input's path
// is called "standard input".
void Complain(const std::string& name, const std::string& message);

// A remark that does not fail the run: "morvane-cli: note: message".
void Note(const std::string& message);

}  // namespace morvane::cli
