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

class QWidget;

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

    // Runs an event handler of `owner`, a window; what it raises stops at
    // this boundary and is shown by the default error box (EAbort
    // silently), which belongs to that window.
    void Guard(const std::function<void()>& handler, QWidget* owner) noexcept;
    void HandleException(const std::exception_ptr& error, QWidget* owner) noexcept;
    void ShowError(const QString& message, QWidget* owner);

    IFormServices& Services() { return services_; }
    // The boxes of a component no window owns, through the same service;
    // they belong to the main window. A window's own: TForm::Dialogs.
    IDialogs& Dialogs() { return dialogs_; }

private:
    IFormServices& services_;
    TQtDialogs dialogs_;
    QString title_;
    std::vector<std::unique_ptr<TForm>> forms_;
};

}  // namespace morvane
