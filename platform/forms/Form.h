// TForm: a top-level window of fixed size with absolutely placed controls.
//
// Show makes it visible and brings it to the front; Close runs OnClose and
// hides it (the main window's closing ends the application). Sizes are the
// outer sizes of the window descriptions; the client area is what lies
// inside the frame, caption and menu bar.
#pragma once

#include <functional>
#include <initializer_list>

#include <QString>
#include <QWidget>

namespace morvane {

class TApplication;
class TMainMenu;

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

protected:
    // Place and outer size as the window description gives them.
    void SetBounds(int left, int top, int width, int height);
    void SetMenu(TMainMenu* menu);
    // Tab order, first to last.
    static void SetTabOrder(std::initializer_list<QWidget*> order);
    // Enables or disables every control of the client area but those in `keep`.
    void SetInputsEnabled(bool enabled, std::initializer_list<const QWidget*> keep);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Arrange();

    TApplication& app_;
    QWidget* client_;
    TMainMenu* menu_ = nullptr;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
};

}  // namespace morvane
