// The components' dialog service on the window layer: error boxes captioned
// with the application title and the input box, both belonging to the
// window that owns the component. A component running off the
// user-interface thread gets its box shown there and waits for it.
#pragma once

#include <functional>
#include <string>

#include <QString>

#include "platform/dialogs/Dialogs.h"
#include "platform/forms/Services.h"

namespace morvane {

class TQtDialogs final : public IDialogs {
public:
    TQtDialogs(IFormServices& services, std::function<QString()> caption, std::function<QWidget*()> owner)
        : services_(services), caption_(std::move(caption)), owner_(std::move(owner)) {}

    void ShowError(const std::string& message) override;
    std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue,
                         bool masked) override;

private:
    IFormServices& services_;
    std::function<QString()> caption_;
    std::function<QWidget*()> owner_;
};

// Runs `call` on the user-interface thread and waits for it; directly when
// already there. An exception it raises is passed on to the caller.
void OnUiThread(const std::function<void()>& call);

}  // namespace morvane
