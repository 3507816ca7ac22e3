// Colours as the controls paint them: a control grabbed into an image, and
// the relative luminance and contrast ratio of WCAG 2.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

namespace morvane::test {

inline QImage Grab(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

inline double Luminance(QColor c) {
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// From 1 (the same) to 21 (black on white).
inline double Contrast(QColor a, QColor b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most of `area` has.
inline QColor Background(const QImage& image, QRect area) {
    std::map<QRgb, int> counts;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y)];
    return QColor(
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first);
}

// How far the strongest ink in `area` stands out from the area's background.
inline double InkContrast(const QImage& image, QRect area) {
    const QColor background = Background(image, area);
    double strongest = 1;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            strongest = std::max(strongest, Contrast(QColor(image.pixel(x, y)), background));
    return strongest;
}

}  // namespace morvane::test
