// The File Wiper window.
#include <algorithm>

#include "tests/windows/WindowsTest.h"
#include "windows/FileWiperWindow.h"

namespace morvane::test {
namespace {

class FileWiperWindowTest : public WindowsTest {
protected:
    TForm107& form = app.CreateForm<TForm107>();
};

TEST_F(FileWiperWindowTest, WipeStartsTheWiperWithTheBoxTextEachTime) {
    form.WiperProgram = [p = Recorder()] { return p; };
    const std::string long_name = dir / (std::string(240, 'n') + " with blanks");
    form.Edit1->setText(QString::fromStdString(long_name));
    form.Button2->click();
    form.Button2->click();
    form.Edit1->clear();
    form.Button2->click();
    // The three starts run side by side: their lines come in any order.
    auto lines = Recorded(3);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"/C100", long_name + "/C100", long_name + "/C100"}));
}

TEST_F(FileWiperWindowTest, ClosingEmptiesTheBoxAndBrowseBringsBackTheLastChoice) {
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
