// What a screen reader finds through Qt's accessibility interfaces: windows
// that are frames, the level radio buttons in their group, a named progress
// bar that holds the focus during a run, the end of a run announced, menu
// items named without their keys; and boxes that belong to their window.
#include <QAccessible>

#include "app/Startup.h"
#include "platform/forms/Accessibility.h"
#include "platform/forms/Text.h"
#include "tests/windows/WindowsTest.h"
#include "windows/BlowfishWindow.h"
#include "windows/FileWiperWindow.h"
#include "windows/XorWindow.h"

namespace morvane::test {
namespace {

QAccessibleInterface* Accessible(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

class ScreenReaderTest : public WindowsTest {
protected:
    ScreenReaderTest() { CreateWindows(app, m); }

    void FillBlowfish(std::size_t size) {
        TForm104& form = *m.Windows.Form104;
        WriteFile(dir / "plain", RandomBytes(size));
        form.Edit1->setText("a long password");
        form.Edit2->setText(PathText(dir / "plain"));
        form.Edit3->setText(PathText(dir / "out"));
    }

    TMorvane m;
};

TEST_F(ScreenReaderTest, WindowsAreFramesNamedByTheirCaptions) {
    for (const auto& form : app.Forms()) {
        QAccessibleInterface* a = Accessible(form.get());
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::Window) << form->objectName().toStdString();
        EXPECT_EQ(a->text(QAccessible::Name), form->Caption());
    }
}

TEST_F(ScreenReaderTest, TheLevelsBelongToTheirGroupWithTheirPlaces) {
    TForm101& xorWindow = *m.Windows.Form101;
    const TRadioButton* levels[] = {xorWindow.RadioButton1, xorWindow.RadioButton2, xorWindow.RadioButton3};
    for (std::size_t i = 0; i < 3; ++i) {
        QAccessibleInterface* a = Accessible(const_cast<TRadioButton*>(levels[i]));
        EXPECT_EQ(a->role(), QAccessible::RadioButton);
        ASSERT_NE(a->parent(), nullptr);
        EXPECT_EQ(a->parent()->role(), QAccessible::Grouping);
        EXPECT_EQ(a->parent()->text(QAccessible::Name), "Encryption Level");
        EXPECT_EQ(a->text(QAccessible::Description), QString("%1 of 3").arg(i + 1));
    }
    // Still where the window's description puts them, and one group.
    EXPECT_EQ(xorWindow.RadioButton2->mapTo(xorWindow.Client(), QPoint(0, 0)), QPoint(85, 205));
    xorWindow.RadioButton3->setChecked(true);
    EXPECT_FALSE(xorWindow.RadioButton1->isChecked());
}

TEST_F(ScreenReaderTest, MenuItemsAreNamedWithoutTheirKeys) {
    for (TMenuItem* item : m.Form100->MainMenu1->Items()) {
        EXPECT_FALSE(item->text().contains('\t')) << item->objectName().toStdString();
        EXPECT_EQ(item->shortcut(), QKeySequence(item->ShortcutText()));
    }
}

// Encrypt disables itself: the focus goes to the run's progress, not to
// Close, and comes back once the run has ended, which is announced by a
// notification shown (the headless platform sends no accessibility events:
// the AT-SPI check hears it).
TEST_F(ScreenReaderTest, TheRunKeepsTheFocusAndItsEndIsAnnounced) {
    TForm104& form = *m.Windows.Form104;
    FillBlowfish(16 << 20);
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.Button2->setFocus();
    QTest::keyClick(form.Button2, Qt::Key_Space);
    ASSERT_TRUE(form.Busy());
    EXPECT_EQ(QApplication::focusWidget(), form.ProgressBar1);
    EXPECT_EQ(Accessible(form.ProgressBar1)->text(QAccessible::Name), "Progress");
    WaitIdle(form);
    EXPECT_EQ(QApplication::focusWidget(), form.Button2);
    auto* notice = form.findChild<QWidget*>("Announcer");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->size(), QSize(0, 0));
    EXPECT_EQ(Accessible(notice)->role(), QAccessible::Notification);
    EXPECT_EQ(Accessible(notice)->text(QAccessible::Name), "Blowfish Algorithm- Finished");
}

TEST_F(ScreenReaderTest, BoxesBelongToTheirWindow) {
    TForm104& blowfish = *m.Windows.Form104;
    blowfish.Edit2->setText(PathText(dir / "missing"));
    blowfish.Edit3->setText(PathText(dir / "out"));
    blowfish.Button2->click();
    WaitIdle(blowfish);
    TForm101& xorWindow = *m.Windows.Form101;
    services.InputAnswers = {QString("other")};  // the verification, which does not match
    xorWindow.Edit1->setText("pass");
    xorWindow.Button2->click();
    TForm107& wiper = *m.Windows.Form107;
    wiper.Button2->click();  // no file chosen
    EXPECT_EQ(services.Parents, (std::vector<QWidget*>{&blowfish, &xorWindow, &xorWindow, &wiper}));
}

}  // namespace
}  // namespace morvane::test
