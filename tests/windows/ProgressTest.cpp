// A long operation: progress, inputs disabled, and stopping it from the
// launcher or from the window's own Close button.
#include <filesystem>
#include <type_traits>

#include "app/Startup.h"
#include "platform/forms/Text.h"
#include "tests/windows/WindowsTest.h"
#include "windows/BlowfishWindow.h"
#include "windows/XorWindow.h"

namespace morvane::test {
namespace {

// A long run in the Blowfish window or the XOR window, the source to be wiped.
template <class Form>
class LongRunTest : public WindowsTest {
protected:
    static constexpr bool Xor = std::is_same_v<Form, TForm101>;
    static constexpr const char* Finished = Xor ? "XOR- Finished" : "Blowfish Algorithm- Finished";
    static constexpr const char* Closed = Xor ? "XOR Algorithm" : "Blowfish Algorithm";

    LongRunTest() {
        CreateWindows(app, m);
        if constexpr (Xor) {
            form = m.Windows.Form101;
            services.InputAnswers = {QString("a long password")};  // the verification
        } else {
            form = m.Windows.Form104;
            services.InputAnswers = {QString("a long password")};  // asked again before the wipe
        }
        WriteFile(dir / "big", RandomBytes(48 << 20));
        form->WiperProgram = [p = Recorder()] { return p; };
        form->Edit1->setText("a long password");
        form->Edit2->setText(PathText(dir / "big"));
        form->Edit3->setText(PathText(dir / "big.out"));
        form->CheckBox1->setChecked(true);
    }

    TMorvane m;
    Form* form = nullptr;
};

using ProgressTest = LongRunTest<TForm104>;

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
    EXPECT_EQ(services.Questions, std::vector<QString>(2, "An operation is still running. Stop it?"));
    EXPECT_TRUE(services.Errors.empty());
    EXPECT_EQ(form->Caption(), "Blowfish Algorithm- Finished");
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"big", "recorder.sh"}));
    EXPECT_EQ(form->Exec1.Instance(), 0);
}

template <class Form>
class CloseButtonTest : public LongRunTest<Form> {
protected:
    CloseButtonTest() { this->form->Show(); }

    // Starts an encryption and presses the window's Close button during it,
    // answering the question with `stop`.
    void CloseDuringTheRun(bool stop) {
        Form& form = *this->form;
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        ASSERT_TRUE(form.Busy());
        EXPECT_FALSE(form.Button3->isEnabled());
        EXPECT_TRUE(form.Button4->isEnabled());
        this->services.ConfirmAnswers = {stop};
        QTest::mouseClick(form.Button4, Qt::LeftButton);
        EXPECT_EQ(this->services.Questions, std::vector<QString>{"An operation is still running. Stop it?"});
    }
};

struct WindowNames {
    template <class Form>
    static std::string GetName(int) {
        return std::is_same_v<Form, TForm101> ? "XOR" : "Blowfish";
    }
};
using LongRunWindows = ::testing::Types<TForm104, TForm101>;
TYPED_TEST_SUITE(CloseButtonTest, LongRunWindows, WindowNames);

TYPED_TEST(CloseButtonTest, AnsweringNoKeepsTheRunAndTheWindow) {
    auto& form = *this->form;
    this->CloseDuringTheRun(false);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.Busy());
    this->WaitIdle(form);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Caption(), this->Finished);
    EXPECT_TRUE(this->services.Errors.empty());
    EXPECT_GE(std::filesystem::file_size(this->dir / "big.out"), std::uintmax_t{48} << 20);
    EXPECT_EQ(this->Recorded(1), std::vector<std::string>{this->dir / "big/C100"});
}

TYPED_TEST(CloseButtonTest, AnsweringYesStopsTheRunWithoutOutputAndCloses) {
    auto& form = *this->form;
    this->CloseDuringTheRun(true);
    EXPECT_FALSE(form.Busy());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.Caption(), this->Closed);
    EXPECT_TRUE(this->services.Errors.empty());
    EXPECT_EQ(this->dir.List(), (std::vector<std::string>{"big", "recorder.sh"}));
    EXPECT_EQ(form.Exec1.Instance(), 0);
}

}  // namespace
}  // namespace morvane::test
