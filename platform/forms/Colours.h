// The system's colours, and those of the controls that sit on the black windows.
#pragma once

#include <QColor>
#include <QPalette>

namespace morvane {

// Text on the black windows.
inline constexpr QRgb clSilver = qRgb(0xC0, 0xC0, 0xC0);
// Text on the black windows while its control is disabled: dimmer, still readable.
inline constexpr QRgb clGray = qRgb(0x80, 0x80, 0x80);

// The application's palette with every colour marked as set, so that none
// is taken over from the black window around the control.
QPalette SystemPalette();

// Buttons, edit boxes and spin edits: the system's colours with black text.
// A disabled one keeps the system's disabled colours.
QPalette BlackTextPalette();

// Labels, check boxes, radio buttons and group boxes: silver text on black,
// gray while disabled. The indicator of a check box or radio button keeps the
// system's colours, so that its mark stands out against its box.
QPalette SilverOnBlackPalette();

// Gives `role` one colour while the control is enabled (in an active or an
// inactive window) and another while it is disabled.
void SetColour(QPalette& palette, QPalette::ColorRole role, const QColor& enabled, const QColor& disabled);

}  // namespace morvane
