#include "platform/forms/Form.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QShowEvent>

#include "platform/forms/Accessibility.h"
#include "platform/forms/Activation.h"
#include "platform/forms/Application.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Fonts.h"
#include "platform/forms/Menus.h"
#include "platform/forms/Operation.h"

namespace morvane {

namespace {
// The frame the window descriptions count in their outer sizes: a border of
// 4 pixels on each side and a caption of 19.
constexpr int FrameWidth = 8;
constexpr int FrameHeight = 27;
}  // namespace

TForm::TForm(TApplication& app, const char* name)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      app_(app),
      client_(new QWidget(this)),
      dialogs_(
          app.Services(), [&app] { return app.Title(); }, [this]() -> QWidget* { return this; }) {
    setObjectName(QString::fromLatin1(name));
    setFont(SystemFont());
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
}

void TForm::Show() {
    const bool wasShown = isVisible() && !isMinimized();
    if (isMinimized()) showNormal();
    show();
    // Where the window must be shown anew to come to the front, that is no new showing.
    showingAgain_ = true;
    BringToFront(*this, wasShown);
    showingAgain_ = false;
}

void TForm::Close() { close(); }

void TForm::SetBounds(int left, int top, int width, int height) {
    move(left, top);
    clientWidth_ = width - FrameWidth;
    clientHeight_ = height - FrameHeight;
    Arrange();
}

void TForm::SetMenu(TMainMenu* menu) {
    menu_ = menu;
    Arrange();
}

void TForm::Arrange() {
    const int menuHeight = menu_ != nullptr ? menu_->sizeHint().height() : 0;
    if (menu_ != nullptr) menu_->setGeometry(0, 0, clientWidth_, menuHeight);
    client_->setGeometry(0, menuHeight, clientWidth_, clientHeight_ - menuHeight);
    setFixedSize(clientWidth_, clientHeight_);
}

void TForm::SetTabOrder(std::initializer_list<QWidget*> order) {
    const QWidget* previous = nullptr;
    for (QWidget* w : order) {
        if (previous != nullptr) QWidget::setTabOrder(const_cast<QWidget*>(previous), w);
        previous = w;
    }
}

void TForm::SetInputsEnabled(bool enabled, std::initializer_list<const QWidget*> keep) {
    for (QWidget* w : client_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (std::find(keep.begin(), keep.end(), w) == keep.end()) w->setEnabled(enabled);
    if (menu_ != nullptr) menu_->setEnabled(enabled);
}

void TForm::SetRunning(bool running, TProgressBar* progress, std::initializer_list<const QWidget*> keep) {
    progress->setValue(0);
    if (running) {
        progress->show();
        // Disabling the focused control would send the focus to the next
        // one that takes it; the run's progress is the sensible place.
        focusBeforeRun_ = client_->focusWidget();
        if (focusBeforeRun_ != nullptr) progress->setFocus(Qt::OtherFocusReason);
        SetInputsEnabled(false, keep);
        return;
    }
    SetInputsEnabled(true, keep);
    if (progress->hasFocus() && focusBeforeRun_ != nullptr && focusBeforeRun_->isEnabled())
        focusBeforeRun_->setFocus(Qt::OtherFocusReason);
    progress->hide();
}

void TForm::Watch(TOperation& operation, std::function<QString(bool failed)> announcement) {
    operation.OnEnded = [this] { RunEnded(); };
    operation.OnFinished = [this, announcement = std::move(announcement)](bool failed) {
        const QString text = announcement ? announcement(failed) : QString();
        if (!text.isEmpty()) Announce(text);
    };
}

void TForm::Announce(const QString& text) {
    if (announcer_ == nullptr) announcer_ = new TAnnouncer(this);
    announcer_->Say(text);
}

bool TForm::RunsToStop() const {
    if (Busy()) return true;
    if (app_.MainForm() != this) return false;
    for (const auto& form : app_.Forms())
        if (form->Busy()) return true;
    return false;
}

// A question about stopping runs that have all ended is moot: it closes.
void TForm::RunEnded() {
    for (const auto& form : app_.Forms())
        if (form->askingToStop_ && !form->RunsToStop()) app_.Services().CloseQuestion(form.get());
}

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Restoring from an icon is no new showing.
    if (!event->spontaneous() && !showingAgain_) app_.Guard(OnShow, this);
}

void TForm::closeEvent(QCloseEvent* event) {
    const bool main = app_.MainForm() == this;
    if (RunsToStop()) {
        askingToStop_ = true;
        const bool stop =
            app_.Services().Confirm(this, app_.Title(), QStringLiteral("An operation is still running. Stop it?"));
        askingToStop_ = false;
        // The runs may have ended while the question was open: nothing to stop then.
        if (RunsToStop()) {
            if (!stop) {
                event->ignore();
                return;
            }
            StopOperation();
            if (main)
                for (const auto& form : app_.Forms()) form->StopOperation();
        }
    }
    app_.Guard(OnClose, this);
    event->accept();
    if (main) app_.Terminate();
}

}  // namespace morvane
