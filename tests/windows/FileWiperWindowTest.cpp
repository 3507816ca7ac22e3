// The File Wiper window.
#include <algorithm>

#include "exec/WiperProgram.h"
#include "platform/forms/Text.h"
#include "tests/windows/WindowsTest.h"
#include "windows/FileWiperWindow.h"

namespace morvane::test {
namespace {

// Drives the File Wiper form as a user would and checks what it started and what it reported. The
// wiping tests set WiperProgram, which gives the path of the program to start, then click Button2
// and wait for the form to go idle, since results are complete only then. Messages gather in
// services and are compared whole, so their number and order count too.
class FileWiperWindowTest : public WindowsTest {
protected:
    TForm107& form = app.CreateForm<TForm107>();
};

// An empty box names no file: that is said, and no wiper is started.
TEST_F(FileWiperWindowTest, WipeStartsTheWiperWithTheBoxTextEachTime) {
    form.WiperProgram = [p = Recorder()] { return p; };
    // 240 letters plus 12 more characters make a name of 252, so a path that was cut short or
    // split at a blank would fail the comparison.
    const std::string long_name = dir / (std::string(240, 'n') + " with blanks");
    form.Edit1->setText(QString::fromStdString(long_name));
    for (bool empty : {false, false, true}) {
        if (empty) form.Edit1->clear();
        form.Button2->click();
        WaitIdle(form);
    }
    EXPECT_EQ(Recorded(2), (std::vector<std::string>{long_name + "/C100", long_name + "/C100"}));
    EXPECT_EQ(services.Messages(), std::vector<QString>{"The file was not wiped: no file chosen"});
}

// The wipe runs off the user-interface thread and its outcome is read: a
// wiper that refuses, or that cannot start, is reported, not taken as done.
TEST_F(FileWiperWindowTest, AWipeThatFailsIsReported) {
    TWiperProgram raze;
    raze.Deploy();
    const std::string doomed = dir / "linked";
    WriteFile(doomed, {1, 2, 3});
    // The second link is what makes the wiper refuse this file.
    ASSERT_EQ(::link(doomed.c_str(), (dir / "other name").c_str()), 0);
    form.WiperProgram = [&raze] { return raze.Path(); };
    form.Edit1->setText(PathText(doomed));
    form.Button2->click();
    EXPECT_TRUE(form.Busy());
    WaitIdle(form);
    // The box still holds the first file, so only the program differs in this second try.
    form.WiperProgram = [this] { return dir / "no wiper here"; };
    form.Button2->click();
    WaitIdle(form);

    EXPECT_EQ(services.Messages(),
              (std::vector<QString>{PathText("The file was not wiped: " + doomed +
                                             " has 1 other hard link; wiping would destroy their content too"),
                                    PathText("The file was not wiped: the wiper program " + (dir / "no wiper here") +
                                             " cannot be started: File Not Found")}));
    EXPECT_EQ(services.Errors[0].Caption, "Morvane v2.0");
    EXPECT_EQ(ReadFile(doomed), (Bytes{1, 2, 3}));
}

TEST_F(FileWiperWindowTest, ClosingEmptiesTheBoxAndBrowseBringsBackTheLastChoice) {
    // The second browse gives no file, so the path seen after it can only be the one the form
    // kept.
    services.FileAnswers = {QString("/data/plan.txt"), std::nullopt};
    form.Show();
    form.Button1->click();
    EXPECT_EQ(form.Edit1->text(), "/data/plan.txt");
    form.Button3->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.Edit1->text(), "");
    form.Button1->click();
    EXPECT_EQ(form.Edit1->text(), "/data/plan.txt");
    EXPECT_EQ(services.FileTitles.front(), "Phile To Wipe");
}

}  // namespace
}  // namespace morvane::test
