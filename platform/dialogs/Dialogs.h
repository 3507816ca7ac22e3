// The modal boxes that components show: the error message box with one OK
// button and the input box. The window layer implements them with Qt; the
// command line and the file job, which have no boxes, turn a refusal into a
// failure (job/Refusals.h); the tests answer with scripts.
#pragma once

#include <string>

namespace morvane {

class IDialogs {
public:
    virtual ~IDialogs() = default;

    // Shows `message` in an error box with one OK button; returns when it is closed.
    virtual void ShowError(const std::string& message) = 0;

    // Asks for one line of text. Returns the entry, or `defaultValue` when the
    // user cancels. With `masked` every typed character shows as '*'. Text is
    // in the system's 8-bit character set (Windows-1252) both ways.
    virtual std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue,
                                 bool masked) = 0;
};

}  // namespace morvane
