#include "platform/forms/Menus.h"

#include <QApplication>
#include <QKeySequence>
#include <QPushButton>

#include "platform/forms/Application.h"
#include "platform/forms/Colours.h"

namespace morvane {

TMenuItem::TMenuItem(QMenu* menu, const char* name, const QString& caption, const QString& shortcutText)
    : QAction(caption, menu), caption_(caption), shortcutText_(shortcutText) {
    setObjectName(QString::fromLatin1(name));
    connect(this, &QAction::triggered, this, [this, menu] {
        // The menu's bar is in the window the item belongs to.
        QWidget* bar = menu->parentWidget();
        TApplication::Instance().Guard(OnClick, bar != nullptr ? bar->window() : nullptr);
    });
    Bind(false);
}

void TMenuItem::Bind(bool keyBound) {
    setText(caption_);
    setShortcut(QKeySequence(shortcutText_));
    // Where a button of the window claims the key, the item's binding holds
    // only inside its open menu; the menu still shows it, and screen readers
    // hear it as the item's key.
    setShortcutContext(keyBound ? Qt::WindowShortcut : Qt::WidgetShortcut);
}

TMainMenu::TMainMenu(QWidget* form, const char* name) : QMenuBar(form) {
    setObjectName(QString::fromLatin1(name));
    setNativeMenuBar(false);
    // The system's colours, not the black of the window.
    setPalette(SystemPalette());
    setAutoFillBackground(true);
}

QMenu* TMainMenu::AddMenu(const char* name, const QString& caption) {
    QMenu* menu = addMenu(caption);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

TMenuItem& TMainMenu::AddItem(QMenu* menu, const char* name, const QString& caption, const QString& shortcutText) {
    auto* item = new TMenuItem(menu, name, caption, shortcutText);
    menu->addAction(item);
    items_.push_back(item);
    return *item;
}

void TMainMenu::BindShortcuts(const QWidget& form) {
    const auto buttons = form.findChildren<QPushButton*>();
    for (TMenuItem* item : items_) {
        if (item->ShortcutText().isEmpty()) continue;
        const QKeySequence key(item->ShortcutText());
        bool claimed = false;
        for (const QPushButton* b : buttons) claimed = claimed || QKeySequence::mnemonic(b->text()) == key;
        item->Bind(!claimed);
    }
}

}  // namespace morvane
