// What a screen reader hears: every field is named by its label and every
// Browse button by what it browses for.
#include <QAccessible>
#include <QPushButton>

#include "app/Startup.h"
#include "tests/windows/WindowsTest.h"
#include "windows/BlowfishWindow.h"
#include "windows/DesWindow.h"
#include "windows/FileWiperWindow.h"
#include "windows/IdeaWindow.h"
#include "windows/Rc4Window.h"
#include "windows/Rc5Window.h"
#include "windows/XorWindow.h"

namespace morvane::test {
namespace {

// A widget without an interface gives a text that matches no expected name, so the check fails
// with a readable message instead of crashing on null.
QString AccessibleName(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a != nullptr ? a->text(QAccessible::Name) : QString("(no accessible interface)");
}

class AccessibilityTest : public WindowsTest {
protected:
    // `m` is built before this body runs, so CreateWindows gets a complete object to fill, and the
    // test reads the forms from it.
    AccessibilityTest() { CreateWindows(app, m); }

    TMorvane m;
};

TEST_F(AccessibilityTest, FieldsAndBrowseButtonsHaveTheirNames) {
    // Object name of a control, then the name a screen reader must get for it.
    const std::pair<const char*, const char*> algorithmWindow[] = {
        {"Edit1", "Password"},
        {"Edit2", "Source File"},
        {"Edit3", "Output File"},
        {"Button1", "Browse for the source file"},
        {"Button5", "Browse for the output file"},
    };
    const TWindows& w = m.Windows;
    // These six forms use the same object names for the same roles, so one table serves them all:
    // 6 forms by 5 controls, 30 names.
    const TForm* algorithmWindows[] = {w.Form101, w.Form102, w.Form103, w.Form104, w.Form105, w.Form106};
    for (const TForm* form : algorithmWindows) {
        for (const auto& [control, expected] : algorithmWindow)
            EXPECT_EQ(AccessibleName(form->findChild<QWidget*>(control)), expected)
                << form->objectName().toStdString() << "." << control;
        // The captions stay as they are.
        EXPECT_EQ(form->findChild<QPushButton*>("Button1")->text(), "Browse...");
        // The accessible name must not replace the visible caption, which is the same on both
        // buttons.
        EXPECT_EQ(form->findChild<QPushButton*>("Button5")->text(), "Browse...");
    }
    EXPECT_EQ(AccessibleName(w.Form106->SpinEdit1), "Number of Rounds");

    // Here Edit1 and Button1 have other roles than in the table, so this form is checked apart
    // from the loop.
    TForm& wiper = *w.Form107;
    EXPECT_EQ(AccessibleName(wiper.findChild<QWidget*>("Edit1")), "Phile");
    EXPECT_EQ(AccessibleName(wiper.findChild<QWidget*>("Button1")), "Browse for the file to wipe");
    EXPECT_EQ(wiper.findChild<QPushButton*>("Button1")->text(), "Browse...");
}

}  // namespace
}  // namespace morvane::test
