// TMainMenu and TMenuItem: a window's menu bar, its menus and their items,
// each item with its shortcut text ("Alt+X") and click handler.
//
// Qt fires neither binding when a menu shortcut and a button accelerator of
// the same window share one key combination. BindShortcuts therefore binds a
// shortcut to the whole window only where no button of the window claims the
// key; where one does, the two do the same thing and the button's
// accelerator serves both, while the item's binding holds only in its open
// menu (so the menu shows it as the item's shortcut).
#pragma once

#include <functional>
#include <vector>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QString>

namespace morvane {

class TMenuItem final : public QAction {
public:
    TMenuItem(QMenu* menu, const char* name, const QString& caption, const QString& shortcutText);
    const QString& Caption() const { return caption_; }
    const QString& ShortcutText() const { return shortcutText_; }
    std::function<void()> OnClick;

private:
    friend class TMainMenu;
    void Bind(bool keyBound);

    QString caption_;
    QString shortcutText_;
};

class TMainMenu final : public QMenuBar {
public:
    TMainMenu(QWidget* form, const char* name);
    QMenu* AddMenu(const char* name, const QString& caption);
    TMenuItem& AddItem(QMenu* menu, const char* name, const QString& caption, const QString& shortcutText = {});
    // Call once the window's buttons exist.
    void BindShortcuts(const QWidget& form);
    const std::vector<TMenuItem*>& Items() const { return items_; }

private:
    std::vector<TMenuItem*> items_;
};

}  // namespace morvane
