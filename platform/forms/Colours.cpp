#include "platform/forms/Colours.h"

#include <QApplication>

#include "platform/forms/Contrast.h"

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
    // Each text keeps a face it can be read on, also while disabled: the
    // system's face where it is light enough, else the classic light one
    // (a dark theme's faces are not).
    const struct {
        QPalette::ColorRole Text;
        QPalette::ColorRole Face;
        QRgb Light;
    } pairs[] = {{QPalette::ButtonText, QPalette::Button, clBtnFace}, {QPalette::Text, QPalette::Base, clWindow}};
    for (const auto& pair : pairs) {
        const QColor own = p.color(QPalette::Active, pair.Face);
        const QColor face = ContrastRatio(QColor(clGrayText), own) >= ReadableContrast ? own : QColor(pair.Light);
        SetColour(p, pair.Face, face, face);
        SetColour(p, pair.Text, Qt::black, QColor(clGrayText));
    }
    return p;
}

QPalette SilverOnBlackPalette() {
    QPalette p = SystemPalette();
    SetColour(p, QPalette::Window, Qt::black, Qt::black);
    SetColour(p, QPalette::WindowText, QColor(clSilver), QColor(clGray));
    return p;
}

}  // namespace morvane
