// TForm: a top-level window of fixed size with absolutely placed controls.
//
// Show makes it visible and brings it to the front; Close runs OnClose and
// hides it (the main window's closing ends the application). Sizes are the
// outer sizes of the window descriptions; the client area is what lies
// inside the frame, caption and menu bar.
#pragma once

#include <functional>
#include <initializer_list>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/forms/QtDialogs.h"

namespace morvane {

class TAnnouncer;
class TApplication;
class TMainMenu;
class TOperation;
class TProgressBar;

class TForm : public QWidget {
public:
    TForm(TApplication& app, const char* name);

    void Show();
    void Close();
    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }

    std::function<void()> OnShow;
    std::function<void()> OnClose;

    // A long operation of this window runs off the user-interface thread.
    virtual bool Busy() const { return false; }
    // Asks the running operation to stop and returns once it has ended.
    virtual void StopOperation() {}

    TApplication& App() const { return app_; }
    // The parent of the window's controls.
    QWidget* Client() const { return client_; }
    // The boxes of the window's components: they belong to this window.
    IDialogs& Dialogs() { return dialogs_; }

protected:
    // Place and outer size as the window description gives them.
    void SetBounds(int left, int top, int width, int height);
    void SetMenu(TMainMenu* menu);
    // Tab order, first to last.
    static void SetTabOrder(std::initializer_list<QWidget*> order);
    // Enables or disables every control of the client area but those in `keep`.
    void SetInputsEnabled(bool enabled, std::initializer_list<const QWidget*> keep);
    // The window during a run: `progress` shown and holding the focus that
    // a control being disabled had, the inputs disabled but `keep`; after
    // it, the focus back where it was.
    void SetRunning(bool running, TProgressBar* progress, std::initializer_list<const QWidget*> keep);
    // Ties the window to its operation: a question about stopping it closes
    // when it ends, and its end is announced with `announcement` (given
    // whether the run failed; nothing when empty).
    void Watch(TOperation& operation, std::function<QString(bool failed)> announcement);
    // Has assistive technology announce `text`.
    void Announce(const QString& text);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Arrange();
    // The runs the closing of this window would stop: its own, and for the
    // main window every window's.
    bool RunsToStop() const;
    void RunEnded();

    TApplication& app_;
    QWidget* client_;
    TQtDialogs dialogs_;
    TMainMenu* menu_ = nullptr;
    TAnnouncer* announcer_ = nullptr;
    QPointer<QWidget> focusBeforeRun_;
    bool askingToStop_ = false;
    bool showingAgain_ = false;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
};

}  // namespace morvane
