// Stopping a run means stopping it: the wiper program is signalled and
// says what is left of the file, and a question about a run that ends
// while it is open closes by itself.
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <QTimer>

#include "app/Startup.h"
#include "exec/WiperProgram.h"
#include "platform/forms/Text.h"
#include "support/Processes.h"
#include "tests/windows/WindowsTest.h"
#include "windows/BlowfishWindow.h"
#include "windows/FileWiperWindow.h"

namespace morvane::test {
namespace {

constexpr const char* StopQuestion = "An operation is still running. Stop it?";

class StopTest : public WindowsTest {
protected:
    // Waits until `exec` has started a program and returns its id.
    static int StartedProgram(const TExec& exec) {
        for (int i = 0; i < 2000 && exec.Instance() == 0; ++i) QTest::qWait(5);
        return exec.Instance();
    }
};

// The File Wiper window closed during a wipe, and Yes: the real wiper,
// caught in its overwrite, stops and the window says how much is destroyed.
TEST_F(StopTest, YesStopsTheWiperAndSaysWhatIsDestroyed) {
    TWiperProgram raze;
    raze.Deploy();
    TForm107& form = app.CreateForm<TForm107>();
    form.WiperProgram = [&raze] { return raze.Path(); };
    const std::string doomed = dir / "big file";
    const Bytes content = RandomBytes(64 << 20, 4);
    WriteFile(doomed, content);
    form.Show();
    form.Edit1->setText(PathText(doomed));
    form.Button2->click();
    const int wiper = StartedProgram(form.Exec1);
    ASSERT_GT(wiper, 0);
    ASSERT_TRUE(PauseOnceWritten(wiper, 1)) << "the wiper ended before it could be caught";
    // The stop goes out while the wiper is held; it takes it once let go.
    QTimer::singleShot(300, [wiper] { ::kill(wiper, SIGCONT); });
    services.ConfirmAnswers = {true};
    form.Button3->click();

    EXPECT_FALSE(form.Busy());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(services.Questions, std::vector<QString>{StopQuestion});
    ASSERT_EQ(services.Errors.size(), 1u);
    const std::string message = services.Errors[0].Message.toStdString();
    const long long number = NumberBetween(
        message, "The file was not wiped: " + doomed + ": stopped: the file is already partly destroyed (",
        " of " + std::to_string(content.size()) + " bytes were overwritten)");
    ASSERT_GT(number, 0) << message;
    const auto overwritten = static_cast<std::size_t>(number);
    const Bytes now = ReadFile(doomed);
    ASSERT_EQ(now.size(), content.size());
    EXPECT_TRUE(std::equal(now.begin() + static_cast<std::ptrdiff_t>(overwritten), now.end(),
                           content.begin() + static_cast<std::ptrdiff_t>(overwritten)));
}

// Yes during the wipe that follows an encryption stops the wiper too.
TEST_F(StopTest, YesDuringTheFinalWipeStopsTheWiper) {
    TForm104& form = app.CreateForm<TForm104>();
    const std::string started = dir / "started";
    const std::string wiper = dir / "wiper.sh";
    std::ofstream(wiper) << "#!/bin/sh\ntrap 'echo \"raze: stopped; the file is whole\" >&2; exit 3' TERM\n: > '"
                         << started << "'\nwhile :; do sleep 0.05; done\n";
    ::chmod(wiper.c_str(), 0755);
    form.WiperProgram = [wiper] { return wiper; };
    WriteFile(dir / "plain", RandomBytes(100000));
    form.Show();
    form.Edit1->setText("a long password");
    form.Edit2->setText(PathText(dir / "plain"));
    form.Edit3->setText(PathText(dir / "out"));
    form.CheckBox1->setChecked(true);
    services.InputAnswers = {QString("a long password")};  // asked again before the wipe
    form.Button2->click();
    for (int i = 0; i < 2000 && !std::filesystem::exists(started); ++i) QTest::qWait(5);
    ASSERT_TRUE(std::filesystem::exists(started)) << "the wiper did not start";
    services.ConfirmAnswers = {true};
    form.Button4->click();

    EXPECT_FALSE(form.Busy());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(services.Messages(), std::vector<QString>{"The source file was not wiped: stopped; the file is whole"});
    EXPECT_TRUE(std::filesystem::exists(dir / "plain"));
}

// The run ends while its window asks whether to stop it: the question
// closes by itself and the window closes as asked, the run done whole.
TEST_F(StopTest, AQuestionAboutARunThatEndsClosesByItself) {
    TMorvane m;
    CreateWindows(app, m);
    TForm104& form = *m.Windows.Form104;
    WriteFile(dir / "plain", RandomBytes(16 << 20));
    form.Show();
    form.Edit1->setText("a long password");
    form.Edit2->setText(PathText(dir / "plain"));
    form.Edit3->setText(PathText(dir / "out"));
    form.Button2->click();
    ASSERT_TRUE(form.Busy());
    bool endedWhileAsking = false;
    services.WhileAsking = [&] {
        while (services.ClosedQuestions == 0 && form.Busy()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        for (int i = 0; i < 100 && services.ClosedQuestions == 0; ++i) QCoreApplication::processEvents();
        endedWhileAsking = !form.Busy();
    };
    form.Button4->click();

    EXPECT_TRUE(endedWhileAsking);
    EXPECT_EQ(services.ClosedQuestions, 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.Caption(), "Blowfish Algorithm");
    EXPECT_EQ(std::filesystem::file_size(dir / "out"), std::uintmax_t{16} << 20);
    EXPECT_TRUE(services.Errors.empty());
}

}  // namespace
}  // namespace morvane::test
