// The dialog service of a component, counting the error boxes it shows.
// TCrypt tells of a refused setting only by its own box; the window counts
// them to stop a run that the component has refused.
#pragma once

#include <atomic>
#include <string>

#include "platform/dialogs/Dialogs.h"

namespace morvane {

class TRefusalCounter final : public IDialogs {
public:
    explicit TRefusalCounter(IDialogs& shown) : shown_(shown) {}

    void ShowError(const std::string& message) override {
        ++count_;
        shown_.ShowError(message);
    }
    std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue,
                         bool masked) override {
        return shown_.InputBox(caption, prompt, defaultValue, masked);
    }

    int Count() const { return count_; }

private:
    IDialogs& shown_;
    std::atomic<int> count_{0};
};

}  // namespace morvane
