// Bringing a window to the front. Qt asks the window system to activate it
// (on Wayland through the XDG activation protocol). A Wayland compositor
// without that protocol lets no program raise its own window; there the
// window is shown anew, which puts it on top.
#pragma once

class QWidget;

namespace morvane {

// `window` is visible; `wasShown` when it was already before.
void BringToFront(QWidget& window, bool wasShown);

// Whether the window system lets a program raise its own window.
bool CanRaiseWindows();

}  // namespace morvane
