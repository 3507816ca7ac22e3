// How well one colour reads on another: the contrast ratio of WCAG 2.
#pragma once

#include <QColor>

namespace morvane {

// What text needs against its background.
inline constexpr double ReadableContrast = 4.5;

// From 1 (the same colour) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);

}  // namespace morvane
