// An IDialogs that answers input boxes from a script and records every box.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs/Dialogs.h"

namespace morvane::test {

class ScriptedDialogs final : public IDialogs {
public:
    struct Prompt {
        std::string caption;
        std::string prompt;
        std::string defaultValue;
        bool masked;
    };

    // The next input box returns `entry`; std::nullopt stands for Cancel.
    void Answer(std::optional<std::string> entry) { answers_.push_back(std::move(entry)); }

    // Errors pile up until a test clears them, so a test that checks twice clears them in between.
    void ShowError(const std::string& message) override { errors.push_back(message); }

    std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue,
                         bool masked) override {
        prompts.push_back({caption, prompt, defaultValue, masked});
        // A box nobody scripted fails the test, yet returns a value so that the code under test
        // can finish.
        if (answers_.empty()) {
            ADD_FAILURE() << "unexpected input box \"" << caption << "\"";
            return defaultValue;
        }
        // Moved out first, because pop_front destroys the element that front() refers to.
        std::optional<std::string> entry = std::move(answers_.front());
        answers_.pop_front();
        // Cancel yields the default value, so a caller cannot tell it from that value being
        // entered.
        return entry ? *entry : defaultValue;
    }

    bool AllAnswered() const { return answers_.empty(); }

    std::vector<std::string> errors;
    std::vector<Prompt> prompts;

private:
    std::deque<std::optional<std::string>> answers_;
};

}  // namespace morvane::test
