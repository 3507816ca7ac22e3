// How the controls look on the black windows, measured in what they paint:
// disabled ones are dimmer, marks stand out from their boxes, the group box
// has a frame and every caption shows whole.
#include <functional>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include "app/Startup.h"
#include "tests/windows/Pixels.h"
#include "tests/windows/WindowsTest.h"
#include "windows/BlowfishWindow.h"
#include "windows/Rc5Window.h"
#include "windows/XorWindow.h"

namespace morvane::test {
namespace {

// The part of a check box or radio button that the style gives to `element`.
QRect ButtonPart(QAbstractButton* b, QStyle::SubElement element) {
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    return b->style()->subElementRect(element, &option, b);
}

// The smallest rectangle holding every pixel that stands out from the image's background.
QRect InkBounds(const QImage& image) {
    const QColor background = Background(image, image.rect());
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Contrast(QColor(image.pixel(x, y)), background) > 1.5) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

class LookTest : public WindowsTest {
protected:
    LookTest() {
        CreateWindows(app, m);
        for (const auto& f : app.Forms()) f->Show();
    }

    TForm101& Xor() const { return *m.Windows.Form101; }

    TMorvane m;
};

TEST_F(LookTest, DisabledControlsAreDimmerThanEnabledOnes) {
    Xor().Edit2->setText("/home/ann/plan.txt");
    const auto whole = [](QWidget* w) { return w->rect(); };
    const auto inside = [](QWidget* w) { return w->rect().adjusted(4, 4, -4, -4); };
    const struct {
        QWidget* Control;
        std::function<QRect(QWidget*)> TextArea;
    } controls[] = {
        {Xor().Label1, whole},
        {Xor().Edit2, inside},
        {Xor().Button2, inside},
        {Xor().CheckBox1,
         [](QWidget* w) { return ButtonPart(static_cast<QAbstractButton*>(w), QStyle::SE_CheckBoxContents); }},
        {Xor().RadioButton2,
         [](QWidget* w) { return ButtonPart(static_cast<QAbstractButton*>(w), QStyle::SE_RadioButtonContents); }},
        {Xor().GroupBox1, [](QWidget* w) { return QRect(0, 0, w->width(), w->fontMetrics().height()); }},
        // The digits, not the arrows.
        {m.Windows.Form106->SpinEdit1, [](QWidget* w) { return QRect(3, 3, w->width() / 2, w->height() - 6); }},
    };
    for (const auto& c : controls) {
        const double enabled = InkContrast(Grab(c.Control), c.TextArea(c.Control));
        c.Control->setEnabled(false);
        const double disabled = InkContrast(Grab(c.Control), c.TextArea(c.Control));
        c.Control->setEnabled(true);
        EXPECT_GE(enabled, 4.5) << c.Control->objectName().toStdString();
        EXPECT_LT(disabled, 0.75 * enabled) << c.Control->objectName().toStdString();
    }
}

TEST_F(LookTest, TicksAndRadioDotsStandOutFromTheirBoxes) {
    const struct {
        QAbstractButton* Control;
        QStyle::SubElement Indicator;
    } marks[] = {
        {Xor().CheckBox1, QStyle::SE_CheckBoxIndicator},
        {m.Windows.Form104->CheckBox1, QStyle::SE_CheckBoxIndicator},
        {Xor().RadioButton2, QStyle::SE_RadioButtonIndicator},
        {Xor().RadioButton3, QStyle::SE_RadioButtonIndicator},
    };
    for (const auto& mark : marks) {
        mark.Control->setChecked(false);
        const QImage box = Grab(mark.Control);
        mark.Control->setChecked(true);
        const QImage marked = Grab(mark.Control);
        // The middle of the indicator, where the mark lies in every style.
        const QRect indicator = ButtonPart(mark.Control, mark.Indicator);
        const QRect middle(indicator.x() + indicator.width() / 4, indicator.y() + indicator.height() / 4,
                           indicator.width() / 2, indicator.height() / 2);
        int strong = 0;
        for (int y = middle.top(); y <= middle.bottom(); ++y)
            for (int x = middle.left(); x <= middle.right(); ++x)
                if (Contrast(QColor(marked.pixel(x, y)), QColor(box.pixel(x, y))) >= 4.5) ++strong;
        EXPECT_GE(strong, 4) << mark.Control->window()->objectName().toStdString() << " "
                             << mark.Control->objectName().toStdString();
    }
}

TEST_F(LookTest, TheEncryptionLevelFrameShowsOnBlack) {
    const QImage image = Grab(Xor().GroupBox1);
    const QColor black(Qt::black);
    // A line within the outermost three pixels of a side: 3:1 for the parts of a control.
    const auto lined = [&](int x0, int y0, int dx, int dy) {
        for (int i = 0; i < 3; ++i)
            if (Contrast(QColor(image.pixel(x0 + i * dx, y0 + i * dy)), black) >= 3) return true;
        return false;
    };
    const int w = image.width();
    const int h = image.height();
    int missing = 0;
    for (int x = 3; x < w - 3; ++x) missing += !lined(x, h - 1, 0, -1);
    for (int y = h / 2; y < h - 3; ++y) missing += !lined(0, y, 1, 0) + !lined(w - 1, y, -1, 0);
    EXPECT_EQ(missing, 0);
}

TEST_F(LookTest, EveryCaptionShowsWhole) {
    for (const auto& form : app.Forms()) {
        // The level radio buttons lie in their group box.
        for (QWidget* w : form->Client()->findChildren<QWidget*>()) {
            auto* label = qobject_cast<QLabel*>(w);
            const bool boxed = qobject_cast<QCheckBox*>(w) != nullptr || qobject_cast<QRadioButton*>(w) != nullptr;
            if (label == nullptr && !boxed) continue;
            // The caption painted with room to spare: nothing of it may lie outside the control.
            const QRect placed = w->geometry();
            const bool wraps = label != nullptr && label->wordWrap();
            w->resize(wraps ? placed.width() : 3 * placed.width(),
                      label != nullptr ? 3 * placed.height() : placed.height());
            const QRect ink = InkBounds(Grab(w));
            w->setGeometry(placed);
            const std::string name = form->objectName().toStdString() + "." + w->objectName().toStdString();
            EXPECT_LT(ink.right(), placed.width()) << name;
            EXPECT_LT(ink.bottom(), placed.height()) << name;
        }
    }
}

}  // namespace
}  // namespace morvane::test
