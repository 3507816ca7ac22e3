#include "platform/forms/Form.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QShowEvent>

#include "platform/forms/Application.h"
#include "platform/forms/Fonts.h"
#include "platform/forms/Menus.h"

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
      client_(new QWidget(this)) {
    setObjectName(QString::fromLatin1(name));
    setFont(SystemFont());
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
}

void TForm::Show() {
    if (isMinimized()) showNormal();
    show();
    // The headless platform has no stacking order to change.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) raise();
    activateWindow();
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

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Restoring from an icon is no new showing.
    if (!event->spontaneous()) app_.Guard(OnShow);
}

void TForm::closeEvent(QCloseEvent* event) {
    const bool main = app_.MainForm() == this;
    bool busy = Busy();
    if (main)
        for (const auto& form : app_.Forms()) busy = busy || form->Busy();
    if (busy) {
        if (!app_.Services().Confirm(app_.Title(), QStringLiteral("An operation is still running. Stop it?"))) {
            event->ignore();
            return;
        }
        StopOperation();
        if (main)
            for (const auto& form : app_.Forms()) form->StopOperation();
    }
    app_.Guard(OnClose);
    event->accept();
    if (main) app_.Terminate();
}

}  // namespace morvane
