// The system's colours for controls that sit on the black windows.
#pragma once

#include <QApplication>
#include <QPalette>

namespace morvane {

// The application's palette with every colour marked as set, so that none
// is taken over from the black window around the control.
inline QPalette SystemPalette() {
    QPalette p = QApplication::palette();
    p.setResolveMask(~QPalette::ResolveMask(0));
    return p;
}

}  // namespace morvane
