#include "platform/forms/Colours.h"

#include <QApplication>

namespace morvane {

QPalette SystemPalette() {
    QPalette p = QApplication::palette();
    p.setResolveMask(~QPalette::ResolveMask(0));
    return p;
}

void SetColour(QPalette& palette, QPalette::ColorRole role, const QColor& enabled, const QColor& disabled) {
    palette.setColor(QPalette::Active, role, enabled);
    palette.setColor(QPalette::Inactive, role, enabled);
    palette.setColor(QPalette::Disabled, role, disabled);
}

QPalette BlackTextPalette() {
    QPalette p = SystemPalette();
    for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::Text})
        SetColour(p, role, Qt::black, p.color(QPalette::Disabled, role));
    return p;
}

QPalette SilverOnBlackPalette() {
    QPalette p = SystemPalette();
    SetColour(p, QPalette::Window, Qt::black, Qt::black);
    SetColour(p, QPalette::WindowText, QColor(clSilver), QColor(clGray));
    return p;
}

}  // namespace morvane
