// The system's colours, and those of the controls that sit on the black windows.
#pragma once

#include <QColor>
#include <QPalette>

namespace morvane {

// Text on the black windows.
inline constexpr QRgb clSilver = qRgb(0xC0, 0xC0, 0xC0);
// Text on the black windows while its control is disabled: dimmer, still readable.
inline constexpr QRgb clGray = qRgb(0x80, 0x80, 0x80);
// Black text's faces where the system's are too dark for it: buttons, and
// edit boxes. Disabled black text turns this gray, readable on both.
inline constexpr QRgb clBtnFace = qRgb(0xF0, 0xF0, 0xF0);
inline constexpr QRgb clWindow = qRgb(0xFF, 0xFF, 0xFF);
inline constexpr QRgb clGrayText = qRgb(0x59, 0x59, 0x59);

// The application's palette with every colour marked as set, so that none
// is taken over from the black window around the control.
QPalette SystemPalette();

// Buttons, edit boxes and spin edits: black text, gray while disabled, on
// the system's faces where both read on them, else on light faces.
QPalette BlackTextPalette();

// Labels, check boxes, radio buttons and group boxes: silver text on black,
// gray while disabled. The indicator of a check box or radio button keeps the
// system's colours, so that its mark stands out against its box.
QPalette SilverOnBlackPalette();

// Gives `role` one colour while the control is enabled (in an active or an
// inactive window) and another while it is disabled.
void SetColour(QPalette& palette, QPalette::ColorRole role, const QColor& enabled, const QColor& disabled);

}  // namespace morvane
