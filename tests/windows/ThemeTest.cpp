// Every text of the windows reads at 4.5:1 or better, measured in what they
// paint, under the default palette, a dark one and a high-contrast one, and
// at 100 to 200 %; the group box keeps its whole frame at every scale.
#include <cmath>
#include <functional>

#include <QAbstractButton>
#include <QMenuBar>
#include <QStyle>
#include <QStyleOptionButton>

#include "app/Startup.h"
#include "tests/windows/Pixels.h"
#include "tests/windows/WindowsTest.h"
#include "windows/BlowfishWindow.h"
#include "windows/FileWiperWindow.h"
#include "windows/Rc5Window.h"
#include "windows/XorWindow.h"

namespace morvane::test {
namespace {

// Starts from the palette Qt derives from the button and window colours, then sets the roles the
// controls paint with. Selected text takes the base colour, so `highlight` has to contrast with
// `base`.
QPalette Palette(QColor window, QColor text, QColor base, QColor button, QColor highlight, QColor disabledText) {
    QPalette p(button, window);
    for (auto [role, colour] : {std::pair{QPalette::Window, window},
                                {QPalette::WindowText, text},
                                {QPalette::Base, base},
                                {QPalette::AlternateBase, base},
                                {QPalette::Text, text},
                                {QPalette::Button, button},
                                {QPalette::ButtonText, text},
                                {QPalette::Highlight, highlight},
                                {QPalette::HighlightedText, base}}) {
        p.setColor(QPalette::All, role, colour);
    }
    // Must follow the loop above: its QPalette::All also writes the Disabled group and would
    // overwrite these colours.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}

struct Theme {
    const char* Name;
    // A function rather than a palette, because Themes is initialised before main, when there is
    // no application style to ask for its standard palette.
    std::function<QPalette()> Make;
};

// GoogleTest finds this by argument-dependent lookup and prints the theme's name for a parameter
// instead of its bytes.
void PrintTo(const Theme& theme, std::ostream* os) { *os << theme.Name; }

const Theme Themes[] = {
    {"default", [] { return QApplication::style()->standardPalette(); }},
    // Adwaita dark's colours.
    {"dark", [] { return Palette(0x353535, 0xeeeeec, 0x2d2d2d, 0x353535, 0x15539e, 0x919190); }},
    // White on black, yellow selection.
    {"high contrast", [] { return Palette(Qt::black, Qt::white, Qt::black, Qt::black, Qt::yellow, 0xc0c0c0); }},
};

// At the fractional scales a control's edge can fall inside a device pixel: x = 85 at 1.25 lands
// on 106.25.
constexpr double Scales[] = {1.0, 1.25, 1.5, 1.75, 2.0};

// `w` painted at `scale`, in the device's pixels.
QImage Render(QWidget* w, double scale) {
    // Rounded up, so that a partly covered last column or row still has a pixel: a width of 85 at
    // 1.25 is 106.25 and gives 107.
    QImage image(
        QSize(static_cast<int>(std::ceil(w->width() * scale)), static_cast<int>(std::ceil(w->height() * scale))),
        QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    // A new QImage holds uninitialised memory; the fill gives a fixed colour to pixels that
    // nothing paints.
    image.fill(Qt::magenta);
    w->render(&image);
    image.setDevicePixelRatio(1);
    return image;
}

// The origin rounds down and the size rounds up: (3, 3, 20, 20) at 1.25 becomes (3, 3, 25, 25).
// The result may run past the image, since InkContrast clips it.
QRect Scaled(QRect r, double scale) {
    return QRect(static_cast<int>(r.x() * scale), static_cast<int>(r.y() * scale),
                 static_cast<int>(std::ceil(r.width() * scale)), static_cast<int>(std::ceil(r.height() * scale)));
}

// Asks the style where it lays out a part of the button. For the contents of a check box or radio
// button this leaves out the indicator, whose own ink would otherwise be measured as text.
QRect ButtonPart(QAbstractButton* b, QStyle::SubElement element) {
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    return b->style()->subElementRect(element, &option, b);
}

// A text and where it stands in its control.
struct Text {
    QWidget* Control;
    QRect Area;
};

class ThemeTest : public WindowsTest, public ::testing::WithParamInterface<Theme> {
protected:
    // The old palette is saved in the initialiser list, before the body replaces it, and the
    // destructor puts it back because the application outlives the test. The theme is set before
    // the windows are created. The edits are filled because an empty one has no ink to measure.
    ThemeTest() : saved_(QApplication::palette()) {
        QApplication::setPalette(GetParam().Make());
        CreateWindows(app, m);
        for (const auto& f : app.Forms()) f->Show();
        for (TEdit* e : {Xor().Edit1, Xor().Edit2, Xor().Edit3, Blowfish().Edit2}) e->setText("/home/ann/plan.txt");
    }
    ~ThemeTest() override { QApplication::setPalette(saved_); }

    TForm101& Xor() const { return *m.Windows.Form101; }
    TForm104& Blowfish() const { return *m.Windows.Form104; }

    // Every kind of text the windows show.
    std::vector<Text> Texts() const {
        const auto whole = [](QWidget* w) { return Text{w, w->rect()}; };
        // Trims the border away: InkContrast takes the strongest pixel it meets, so a dark frame
        // could hide a faint text.
        const auto inside = [](QWidget* w) { return Text{w, w->rect().adjusted(4, 4, -4, -4)}; };
        // Areas are in the control's own unscaled coordinates. For the group box only the title's
        // line is taken, without the frame and the radio buttons below it.
        std::vector<Text> texts = {
            whole(Xor().Label1),
            whole(Xor().Label4),
            inside(Xor().Edit2),
            inside(Xor().Edit1),  // the password's stars
            inside(Xor().Button2),
            inside(Blowfish().Button6),
            {Xor().CheckBox1, ButtonPart(Xor().CheckBox1, QStyle::SE_CheckBoxContents)},
            {Xor().RadioButton2, ButtonPart(Xor().RadioButton2, QStyle::SE_RadioButtonContents)},
            {Xor().GroupBox1, QRect(0, 0, Xor().GroupBox1->width(), Xor().GroupBox1->fontMetrics().height())},
            {m.Windows.Form106->SpinEdit1, QRect(3, 3, 20, 20)},
            inside(m.Form100->Button4),
            whole(m.Windows.Form107->Label1),
        };
        QMenuBar* bar = m.Form100->MainMenu1;
        for (QAction* menu : bar->actions()) texts.push_back({bar, bar->actionGeometry(menu)});
        return texts;
    }

    QPalette saved_;
    TMorvane m;
};

TEST_P(ThemeTest, EveryTextReadsAtEveryScale) {
    for (double scale : Scales) {
        for (const Text& t : Texts()) {
            // The strongest pixel stands for the text, so the paler, smoothed edges of the letters
            // do not lower the result. 4.5 is the WCAG AA minimum for text of normal size.
            const double contrast = InkContrast(Render(t.Control, scale), Scaled(t.Area, scale));
            EXPECT_GE(contrast, 4.5) << t.Control->window()->objectName().toStdString() << "."
                                     << t.Control->objectName().toStdString() << " at " << scale;
        }
    }
}

// The paths in the boxes stay readable while a run has disabled them.
TEST_P(ThemeTest, DisabledTextStillReads) {
    // Disabling a control makes it paint from the palette's Disabled group. Each one is enabled
    // again before the next; EXPECT does not leave the loop, so that happens after a failure as
    // well.
    for (QWidget* w : std::initializer_list<QWidget*>{Xor().Edit2, Xor().Button2, Xor().Label2, Xor().CheckBox1}) {
        w->setEnabled(false);
        EXPECT_GE(InkContrast(Render(w, 1), w->rect().adjusted(3, 3, -3, -3)), 4.5) << w->objectName().toStdString();
        w->setEnabled(true);
    }
}

// A line in each of the four sides of the group box, painted with its
// window at each scale (where the box may start in the middle of a device
// pixel), within the outermost device pixels that one pixel covers.
TEST_P(ThemeTest, TheGroupBoxFrameIsWholeAtEveryScale) {
    QWidget* box = Xor().GroupBox1;
    const int lineTop = box->fontMetrics().height() / 2;
    for (double scale : Scales) {
        const QImage window = Render(Xor().Client(), scale);
        const QRect placed = box->geometry();
        // The near edges round down and the far edges up, to take in each device pixel the box
        // touches. QRect::right() is the last pixel inside, hence the + 1 before scaling and the -
        // 1 after: a box from 10 to 110 at 1.25 covers 12.5 to 138.75, which is pixels 12 to 138.
        const int left = static_cast<int>(std::floor(placed.left() * scale));
        const int top = static_cast<int>(std::floor(placed.top() * scale));
        const int right = static_cast<int>(std::ceil((placed.right() + 1) * scale)) - 1;
        const int bottom = static_cast<int>(std::ceil((placed.bottom() + 1) * scale)) - 1;
        // How many device pixels one unscaled pixel can touch when it starts inside one: 2 at 1.0,
        // 3 at 1.25 and 3 at 2.0.
        const int reach = static_cast<int>(std::ceil(scale)) + 1;
        const auto lined = [&](int x0, int y0, int dx, int dy) {
            for (int i = 0; i < reach; ++i)
                if (Contrast(QColor(window.pixel(x0 + i * dx, y0 + i * dy)), Qt::black) >= 3) return true;
            return false;
        };
        int missing = 0;
        // Stays `reach` pixels away from both corners, where the side lines would be met instead
        // of the bottom one.
        for (int x = left + reach; x < right - reach; ++x) missing += !lined(x, bottom, 0, -1);
        for (int y = top + static_cast<int>((lineTop + 2) * scale); y < bottom - reach; ++y)
            missing += !lined(left, y, 1, 0) + !lined(right, y, -1, 0);
        EXPECT_EQ(missing, 0) << "at " << scale;
    }
}

// Test names may not contain spaces, so each is dropped and the letter after it capitalised: "high
// contrast" becomes HighContrast. c[-1] is read only once `name` has a letter, so it never reaches
// before the string.
std::string ThemeName(const ::testing::TestParamInfo<Theme>& info) {
    std::string name;
    for (const char* c = info.param.Name; *c; ++c)
        if (*c != ' ') name += name.empty() || c[-1] == ' ' ? static_cast<char>(std::toupper(*c)) : *c;
    return name;
}

// Runs each TEST_P above once per theme, under names such as
// Palettes/ThemeTest.DisabledTextStillReads/Dark.
INSTANTIATE_TEST_SUITE_P(Palettes, ThemeTest, ::testing::ValuesIn(Themes), ThemeName);

}  // namespace
}  // namespace morvane::test
