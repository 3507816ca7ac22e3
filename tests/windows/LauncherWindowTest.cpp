// The launcher window: showing the other windows, placing and removing the
// wiper program, ending the application.
#include <cstdlib>
#include <filesystem>

#include <QTimer>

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

// Drives the launcher and checks its effect on the other windows, on the placed wiper program and
// on the message loop. The constructor creates all the windows hidden, so a test that needs the
// wiper on disk or the keyboard focus has to show the launcher first. Showing it places the wiper;
// closing it removes the wiper and ends the loop. Tests of closing therefore run the real loop
// through EndsApplication, while the others click and look directly.
class LauncherWindowTest : public WindowsTest {
protected:
    LauncherWindowTest() { CreateWindows(app, m); }

    TForm100& launcher() { return *m.Form100; }

    // Each way to show a window: button, Alt key (none for DES and File Wiper's button) and menu item.
    struct Way {
        const char* Button;
        // Null marks a row that has neither a menu item nor an Alt key, and the loop over the rows
        // then stops after the button.
        const char* MenuItem;
        Qt::Key Key;
        const char* Window;
    };
    static constexpr Way Ways[] = {
        {"Button1", "XOR1", Qt::Key_X, "Form101"},        {"Button3", "IDEA1", Qt::Key_I, "Form103"},
        {"Button4", "Blowfish1", Qt::Key_B, "Form104"},   {"Button5", "RSARC41", Qt::Key_4, "Form105"},
        {"Button6", "RSARC51", Qt::Key_5, "Form106"},     {"Button7", "FileWiper1", Qt::Key_W, "Form107"},
        {"Button2", nullptr, Qt::Key_unknown, "Form102"},
    };

    // Gives null for an unknown name. The callers use the result unchecked, so the names in Ways
    // must match the object names exactly.
    TForm* Window(const char* name) {
        for (const auto& f : app.Forms())
            if (f->objectName() == name) return f.get();
        return nullptr;
    }
    // The launcher stays up because it must be the active window to receive the Alt keys.
    void HideAll() {
        for (const auto& f : app.Forms())
            if (f.get() != &launcher()) f->hide();
    }
    // Runs the message loop, doing `action` in it; true when the application ended.
    bool EndsApplication(const std::function<void()>& action) {
        // With a delay of zero the action waits in the queue until Run has started the loop.
        QTimer::singleShot(0, action);
        // A loop that nothing ends is left after ten seconds with code 7, so the result is false
        // and the test does not hang.
        QTimer::singleShot(10000, [] { QCoreApplication::exit(7); });
        return app.Run() == 0;
    }

    TMorvane m;
};

TEST_F(LauncherWindowTest, StartsAsTheStripWithAllWindowsHidden) {
    EXPECT_EQ(app.Forms().size(), 8u);
    EXPECT_EQ(app.MainForm(), m.Form100);
    // The order of creation is not numerical: Form102 comes after Form106.
    const char* order[] = {"Form100", "Form101", "Form103", "Form104", "Form105", "Form106", "Form102", "Form107"};
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(app.Forms()[i]->objectName(), order[i]);
    for (const auto& f : app.Forms()) EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(launcher().Caption(), "Morvane v2.0");
    EXPECT_EQ(launcher().Button4->text(), "&Blowfish");
    EXPECT_LT(launcher().Button4->x(), launcher().Button2->x());
    // The shortcut is bound as one, not written into the item's name.
    EXPECT_EQ(launcher().XOR1->text(), "XOR");
    EXPECT_EQ(launcher().XOR1->shortcut(), QKeySequence("Alt+X"));
    EXPECT_EQ(launcher().FileWiper1->shortcut(), QKeySequence("Alt+W"));

    const std::vector<QString> tabs = {"Button1", "Button3", "Button4", "Button5",
                                       "Button6", "Button8", "Button2", "Button7"};
    std::vector<QString> chain;
    QWidget* w = launcher().Button1;
    // The focus chain is a ring that also holds widgets outside the list, so these are skipped and
    // the walk ends on returning to Button1. The test comes last because the walk also starts
    // there.
    do {
        if (std::find(tabs.begin(), tabs.end(), w->objectName()) != tabs.end()) chain.push_back(w->objectName());
        w = w->nextInFocusChain();
    } while (w != launcher().Button1);
    EXPECT_EQ(chain, tabs);
}

TEST_F(LauncherWindowTest, ButtonsMenuItemsAndAltKeysShowTheirWindows) {
    launcher().Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&launcher()));
    for (const Way& w : Ways) {
        HideAll();
        launcher().findChild<TButton*>(w.Button)->click();
        EXPECT_TRUE(Window(w.Window)->isVisible()) << w.Button;
        if (w.MenuItem == nullptr) continue;
        HideAll();
        launcher().findChild<TMenuItem*>(w.MenuItem)->trigger();
        EXPECT_TRUE(Window(w.Window)->isVisible()) << w.MenuItem;
        HideAll();
        // Showing another window can take the activation away, and the key press needs it back.
        launcher().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&launcher()));
        // An accelerator clicks its button after a short animation.
        QTest::keyClick(&launcher(), w.Key, Qt::AltModifier);
        // Waits at most 100 times 10 ms, about a second, and stops as soon as the window shows.
        for (int i = 0; i < 100 && !Window(w.Window)->isVisible(); ++i) QTest::qWait(10);
        EXPECT_TRUE(Window(w.Window)->isVisible()) << "Alt key of " << w.MenuItem;
    }
    EXPECT_TRUE(services.Errors.empty());
}

TEST_F(LauncherWindowTest, ShowingAgainKeepsTheWindowAndItsContents) {
    launcher().Show();
    launcher().Button4->click();
    m.Windows.Form104->Edit2->setText("kept");
    m.Windows.Form101->Show();
    launcher().Button4->click();
    EXPECT_TRUE(m.Windows.Form104->isVisible());
    EXPECT_EQ(m.Windows.Form104->Edit2->text(), "kept");
    // Still eight forms: showing a window again makes no second copy.
    EXPECT_EQ(app.Forms().size(), 8u);
}

TEST_F(LauncherWindowTest, ShowingPlacesTheWiperAndEveryWayOfClosingRemovesItAndEnds) {
    const std::function<void(TForm100&)> closers[] = {
        [](TForm100& l) { l.Button8->click(); },
        [](TForm100& l) { l.Exit1->trigger(); },
        [](TForm100& l) { l.close(); },
    };
    // All three ways run on the same launcher, so each pass also shows that the wiper is placed
    // anew after the last removal.
    for (const auto& closeIt : closers) {
        std::string placed;
        EXPECT_TRUE(EndsApplication([&] {
            placed = launcher().Wiper.Path();
            EXPECT_TRUE(std::filesystem::exists(placed));
            // A second open window must not keep the application running once the launcher closes.
            m.Windows.Form104->Show();
            closeIt(launcher());
        }));
        // Without this check an action that never ran would go unnoticed, as an empty path does
        // not exist either.
        EXPECT_FALSE(placed.empty());
        EXPECT_FALSE(std::filesystem::exists(placed));
        EXPECT_FALSE(launcher().isVisible());
    }
    EXPECT_TRUE(services.Errors.empty());
}

TEST_F(LauncherWindowTest, WindowsWipeWithThePlacedWiperProgram) {
    launcher().Show();
    TForm104& blowfish = *m.Windows.Form104;
    const std::string source = dir / "plan with blanks.txt";
    WriteFile(source, RandomBytes(20000));
    blowfish.Edit1->setText("a long password");
    blowfish.Edit2->setText(QString::fromStdString(source));
    blowfish.Edit3->setText(QString::fromStdString(dir / "plan.bf"));
    blowfish.CheckBox1->setChecked(true);
    services.InputAnswers = {QString("a long password")};
    blowfish.Button2->click();
    WaitIdle(blowfish);
    // The source may outlast the window's own work, so its removal is polled for up to 500 times
    // 10 ms, about five seconds.
    for (int i = 0; i < 500 && std::filesystem::exists(source); ++i) QTest::qWait(10);
    EXPECT_FALSE(std::filesystem::exists(source));
    EXPECT_EQ(std::filesystem::file_size(dir / "plan.bf"), 20000u);
    EXPECT_EQ(blowfish.Exec1.ProgName(), launcher().Wiper.Path());
    EXPECT_TRUE(services.Errors.empty());
}

TEST_F(LauncherWindowTest, AWiperThatCannotBePlacedIsReportedOnceAndTheWindowOpens) {
    // The places must be set before Show, which is when the wiper is written.
    launcher().Wiper.SetPlaces({dir / "no such folder"});
    launcher().Show();
    ASSERT_EQ(services.Errors.size(), 1u);
    EXPECT_TRUE(services.Errors[0].Message.startsWith("Cannot create file "));
    EXPECT_EQ(services.Errors[0].Caption, "Morvane v2.0");
    EXPECT_TRUE(launcher().isVisible());
    launcher().Button4->click();
    EXPECT_TRUE(m.Windows.Form104->isVisible());
}

}  // namespace
}  // namespace morvane::test
