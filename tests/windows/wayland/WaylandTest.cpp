// The windows on a Wayland compositor (weston, headless; wayland/check.sh):
// the launcher shows every window, brings one that is open behind another
// to the front, and the boxes belong to their own window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include "app/Startup.h"
#include "platform/forms/Activation.h"
#include "tests/windows/WindowsTest.h"
#include "windows/BlowfishWindow.h"
#include "windows/XorWindow.h"

namespace morvane::test {
namespace {

// Counts the times a window is mapped.
class TShowings final : public QObject {
public:
    int Count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) ++Count;
        return false;
    }
};

class WaylandTest : public WindowsTest {
protected:
    WaylandTest() {
        CreateWindows(app, m);
        m.Form100->Show();
    }
    TMorvane m;
};

TEST_F(WaylandTest, RunsOnWayland) { EXPECT_TRUE(QGuiApplication::platformName().startsWith("wayland")); }

TEST_F(WaylandTest, TheLauncherShowsEveryWindow) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m.Form100));
    for (TButton* b : {m.Form100->Button1, m.Form100->Button2, m.Form100->Button3, m.Form100->Button4,
                       m.Form100->Button5, m.Form100->Button6, m.Form100->Button7})
        b->click();
    for (const auto& form : app.Forms())
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get())) << form->objectName().toStdString();
    EXPECT_FALSE(m.Form100->Wiper.Path().empty());
    EXPECT_TRUE(services.Errors.empty());
}

// weston has no XDG activation: a window open behind another is shown anew,
// which puts it on top; its contents stay, and the launcher's start-up is
// not run again.
TEST_F(WaylandTest, AWindowBehindAnotherComesToTheFront) {
    TForm104& blowfish = *m.Windows.Form104;
    m.Form100->Button4->click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&blowfish));
    blowfish.Edit2->setText("kept");
    m.Form100->Button1->click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m.Windows.Form101));
    TShowings showings;
    blowfish.installEventFilter(&showings);
    const std::string wiper = m.Form100->Wiper.Path();
    m.Form100->Button4->click();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&blowfish));
    EXPECT_EQ(showings.Count, CanRaiseWindows() ? 0 : 1);
    EXPECT_EQ(blowfish.Edit2->text(), "kept");
    EXPECT_EQ(m.Form100->Wiper.Path(), wiper);
}

// A real error box: its window is the one whose run failed, also as the
// compositor sees it (its transient parent).
TEST_F(WaylandTest, AnErrorBoxBelongsToItsWindow) {
    TQtServices real;
    m.Form100->Button4->click();
    TForm104& blowfish = *m.Windows.Form104;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&blowfish));
    QWidget* parent = nullptr;
    QWindow* transient = nullptr;
    QTimer::singleShot(200, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            parent = box->parentWidget();
            transient = box->windowHandle() != nullptr ? box->windowHandle()->transientParent() : nullptr;
            static_cast<QMessageBox*>(box)->accept();
        }
    });
    real.ShowError(&blowfish, "Morvane v2.0", "The output and input cannot be the same");
    EXPECT_EQ(parent, &blowfish);
    EXPECT_EQ(transient, blowfish.windowHandle());
}

}  // namespace
}  // namespace morvane::test
