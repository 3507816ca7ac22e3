// A long operation: progress, inputs disabled, and stopping it from the launcher.
#include <filesystem>

#include "app/Startup.h"
#include "platform/forms/Text.h"
#include "tests/windows/WindowsTest.h"
#include "windows/BlowfishWindow.h"

namespace morvane::test {
namespace {

class ProgressTest : public WindowsTest {
protected:
    ProgressTest() {
        CreateWindows(app, m);
        form = m.Windows.Form104;
        WriteFile(dir / "big", RandomBytes(48 << 20));
        form->WiperProgram = [p = Recorder()] { return p; };
        form->Edit1->setText("a long password");
        form->Edit2->setText(PathText(dir / "big"));
        form->Edit3->setText(PathText(dir / "big.out"));
        form->CheckBox1->setChecked(true);
    }

    TMorvane m;
    TForm104* form = nullptr;
};

TEST_F(ProgressTest, ShowsProgressWhileTheInputsAreDisabled) {
    form->Show();
    EXPECT_FALSE(form->ProgressBar1->isVisible());
    form->Button2->click();
    EXPECT_TRUE(form->Busy());
    EXPECT_TRUE(form->ProgressBar1->isVisible());
    EXPECT_FALSE(form->Button2->isEnabled());
    EXPECT_FALSE(form->Edit1->isEnabled());
    int highest = 0;
    while (form->Busy()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        highest = std::max(highest, form->ProgressBar1->value());
    }
    QCoreApplication::processEvents();
    EXPECT_GT(highest, 50);
    EXPECT_FALSE(form->ProgressBar1->isVisible());
    EXPECT_TRUE(form->Button2->isEnabled());
    EXPECT_EQ(form->Caption(), "Blowfish Algorithm- Finished");
    EXPECT_EQ(services.Messages(), std::vector<QString>{});
    EXPECT_EQ(Recorded(1).size(), 1u);
}

TEST_F(ProgressTest, ClosingTheLauncherAsksAndStoppingLeavesNoOutput) {
    m.Form100->Show();
    form->Show();
    form->Button2->click();
    while (form->Busy() && form->ProgressBar1->value() == 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(form->Busy()) << "the operation ended before it could be stopped";

    services.ConfirmAnswers = {false};
    m.Form100->Close();
    EXPECT_TRUE(m.Form100->isVisible());
    EXPECT_TRUE(form->Busy());

    services.ConfirmAnswers = {true};
    m.Form100->Close();
    EXPECT_FALSE(form->Busy());
    EXPECT_FALSE(m.Form100->isVisible());
    EXPECT_EQ(services.Confirms, 2);
    EXPECT_TRUE(services.Errors.empty());
    EXPECT_EQ(form->Caption(), "Blowfish Algorithm- Finished");
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"big", "recorder.sh"}));
    EXPECT_EQ(form->Exec1.Instance(), 0);
}

}  // namespace
}  // namespace morvane::test
