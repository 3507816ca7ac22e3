/*
 * Builds each font from family names plus a style hint that guides the substitute when none is
 * installed.
 */
#include "platform/forms/Fonts.h"

#include <QStringList>

namespace morvane {

QFont CopperplateFont(int pixelHeight) {
    QFont font;
    font.setFamilies(QStringList{"Copperplate Gothic Light", "Copperplate Gothic", "Copperplate"});
    font.setStyleHint(QFont::Serif);
    // Pixels rather than points, so screen DPI does not change the height.
    font.setPixelSize(pixelHeight);
    return font;
}

QFont SystemFont() {
    QFont font;
    font.setFamilies(QStringList{"System"});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(13);
    return font;
}

}  // namespace morvane
