// What a screen reader finds in the windows beyond the controls' own names:
// windows that are frames, a group that its radio buttons belong to, and
// the end of a run said out loud.
#pragma once

#include <initializer_list>

#include <QString>
#include <QWidget>

class QAbstractButton;

namespace morvane {

// Makes every window of the application a frame to assistive technology.
// Idempotent; TApplication calls it.
void InstallAccessibility();

// Puts `members` (radio buttons placed over `group`) into the group, where
// they stay where they are: a screen reader then names the group with them.
// Each is described by its place in the group ("1 of 3"). Call it before
// the window's tab order is set.
void GroupForScreenReaders(QWidget* group, std::initializer_list<QAbstractButton*> members);

// An invisible notice of a window: Say makes assistive technology announce
// a text (a notification shown), without anything on the screen.
class TAnnouncer final : public QWidget {
public:
    explicit TAnnouncer(QWidget* parent);
    void Say(const QString& text);
};

}  // namespace morvane
