/*
 * Gives assistive technology roles and descriptions for the windows. Qt asks the installed factory
 * for an interface to an object, and the factory answers for forms and announcers only; a null
 * result leaves the object to Qt's own handling. Grouping and announcing change the widgets
 * directly.
 */
#include "platform/forms/Accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>

#include "platform/forms/Form.h"

namespace morvane {

namespace {

// The windows are plain widgets, which report themselves as a client area
// ("filler"); a notice is a notification.
QAccessibleInterface* Interfaces(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) return nullptr;
    if (dynamic_cast<TForm*>(widget) != nullptr) return new QAccessibleWidget(widget, QAccessible::Window);
    if (dynamic_cast<TAnnouncer*>(widget) != nullptr) return new QAccessibleWidget(widget, QAccessible::Notification);
    return nullptr;
}

}  // namespace

void InstallAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(Interfaces);
        return true;
    }();
    (void)installed;
}

void GroupForScreenReaders(QWidget* group, std::initializer_list<QAbstractButton*> members) {
    int place = 0;
    for (QAbstractButton* b : members) {
        // Both positions must share one parent: a button at (20, 50) over a group at (10, 40)
        // moves to (10, 10) inside it.
        const QPoint at = b->pos() - group->pos();
        b->setParent(group);
        b->move(at);
        // setParent hides a widget, so it has to be shown again.
        b->show();
        b->setAccessibleDescription(QStringLiteral("%1 of %2").arg(++place).arg(members.size()));
    }
}

TAnnouncer::TAnnouncer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Announcer"));
    setGeometry(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void TAnnouncer::Say(const QString& text) {
    // Hiding first makes the next show a real change, so a second Say announces too.
    hide();
    setAccessibleName(text);
    show();  // the showing is the announcement
}

}  // namespace morvane
