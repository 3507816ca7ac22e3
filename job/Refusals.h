// The XOR cipher tells of a refused setting only by its own error box. A
// caller without boxes (the command line, a read-back twin) gives it this
// dialog service, which keeps the first refusal so that it can be raised.
#pragma once

#include <string>

#include "platform/dialogs/Dialogs.h"
#include "platform/rtl/Exceptions.h"

namespace morvane {

class TRefusals final : public IDialogs {
public:
    void ShowError(const std::string& message) override {
        if (refusal_.empty()) refusal_ = message;
    }
    // Never asked: a component given this service runs without KeyValidation.
    std::string InputBox(const std::string&, const std::string&, const std::string& defaultValue, bool) override {
        return defaultValue;
    }
    void ThrowIfRefused() const {
        if (!refusal_.empty()) throw Exception(refusal_);
    }

private:
    std::string refusal_;
};

}  // namespace morvane
