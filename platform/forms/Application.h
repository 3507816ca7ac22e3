// The application object: its title, the windows it owns (created once, in
// order; the first is the main window), the message loop and the default
// error box, captioned with the title.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QString>

#include "platform/forms/QtDialogs.h"
#include "platform/forms/Services.h"

namespace morvane {

class TForm;

class TApplication final {
public:
    // A QApplication must exist first. There is one TApplication at a time.
    explicit TApplication(IFormServices& services);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    static TApplication& Instance();

    const QString& Title() const { return title_; }
    void SetTitle(const QString& title);

    // Creates a window owned by the application; the first becomes the main window.
    template <class Form, class... Args>
    Form& CreateForm(Args&&... args) {
        auto form = std::make_unique<Form>(*this, std::forward<Args>(args)...);
        Form& ref = *form;
        forms_.push_back(std::move(form));
        return ref;
    }
    TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }
    const std::vector<std::unique_ptr<TForm>>& Forms() const { return forms_; }

    // Shows the main window and processes messages until Terminate.
    int Run();
    void Terminate();
    void ProcessMessages();

    // Runs an event handler; what it raises stops at this boundary and is
    // shown by the default error box (EAbort silently).
    void Guard(const std::function<void()>& handler) noexcept;
    void HandleException(const std::exception_ptr& error) noexcept;
    void ShowError(const QString& message);

    IFormServices& Services() { return services_; }
    // The components' boxes (TCrypt's), through the same service.
    IDialogs& Dialogs() { return dialogs_; }

private:
    IFormServices& services_;
    TQtDialogs dialogs_;
    QString title_;
    std::vector<std::unique_ptr<TForm>> forms_;
};

}  // namespace morvane
