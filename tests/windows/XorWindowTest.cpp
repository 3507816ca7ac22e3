// The XOR window with scripted answers to its verification box.
#include <filesystem>

#include "platform/forms/Text.h"
#include "tests/windows/WindowsTest.h"
#include "windows/XorWindow.h"

namespace morvane::test {
namespace {

// A dialog service for the core's own runs; it must never be asked.
class NoDialogs final : public IDialogs {
public:
    void ShowError(const std::string& message) override { ADD_FAILURE() << message; }
    std::string InputBox(const std::string&, const std::string&, const std::string&, bool) override {
        ADD_FAILURE() << "input box";
        return {};
    }
};

// Runs TCrypt directly, without a window, and returns the bytes it wrote to the output; they are
// the expected result for a window run with the same source, password and level.
Bytes CoreOutput(const std::string& source, const std::string& output, const std::string& password,
                 TSecurityLevel level) {
    NoDialogs none;
    TCrypt c(none);
    // With validation off the password needs no second entry; a question would land in NoDialogs
    // and fail the test.
    c.SetKeyValidation(false);
    c.SetPassword(password);
    c.SetInputFile(source);
    c.SetOutputFile(output);
    c.SetSecurityLevel(level);
    EXPECT_TRUE(c.CryptFile());
    return ReadFile(output);
}

class XorWindowTest : public WindowsTest {
protected:
    // The base fixture is constructed first, so app already exists when this initializer runs.
    TForm101& form = app.CreateForm<TForm101>();

    // Fills the three boxes, clicks Encrypt or Decrypt and returns once the form is idle. The
    // scripted answer for the verification box has to be in services.InputAnswers before the call.
    void Run(const QString& password, const std::string& source, const std::string& output, bool encrypt = true) {
        form.Edit1->setText(password);
        form.Edit2->setText(PathText(source));
        form.Edit3->setText(PathText(output));
        (encrypt ? form.Button2 : form.Button3)->click();
        WaitIdle(form);
    }
};

TEST_F(XorWindowTest, MatchingVerificationEncryptsAsTheCoreAtEachLevel) {
    WriteFile(dir / "plain", RandomBytes(9000));
    const struct {
        TRadioButton* Button;
        TSecurityLevel Level;
        const char* Output;
    } levels[] = {{form.RadioButton1, slLow, "low"},
                  {form.RadioButton2, slMedium, "medium"},
                  {form.RadioButton3, slHigh, "high"}};
    for (const auto& l : levels) {
        l.Button->setChecked(true);
        services.InputAnswers = {QString("pass")};
        Run("pass", dir / "plain", dir / l.Output);
        EXPECT_EQ(form.Caption(), "XOR- Finished");
        EXPECT_EQ(ReadFile(dir / l.Output), CoreOutput(dir / "plain", dir / "expected", "pass", l.Level)) << l.Output;
    }
    // Comparing with the core alone would also pass if the level had no effect on either side.
    EXPECT_NE(ReadFile(dir / "low"), ReadFile(dir / "medium"));
    EXPECT_NE(ReadFile(dir / "medium"), ReadFile(dir / "high"));
    EXPECT_EQ(services.InputPrompts.front(), "Verify Password|Enter key again for verification|masked");
    EXPECT_TRUE(services.Errors.empty());

    // The loop left RadioButton3 checked, so the level is still high, the one "high" was encrypted
    // with.
    services.InputAnswers = {QString("pass")};
    Run("pass", dir / "high", dir / "back", false);
    EXPECT_EQ(form.Caption(), "XOR Algorithm- Finished");
    EXPECT_EQ(ReadFile(dir / "back"), ReadFile(dir / "plain"));
}

TEST_F(XorWindowTest, RefusedPasswordOrSourceStopsTheRunAfterTheComponentsMessage) {
    form.WiperProgram = [p = Recorder()] { return p; };
    form.CheckBox1->setChecked(true);
    WriteFile(dir / "first", RandomBytes(100));
    WriteFile(dir / "second", RandomBytes(100, 2));
    services.InputAnswers = {QString("old")};
    Run("old", dir / "first", dir / "first.out");
    ASSERT_TRUE(std::filesystem::exists(dir / "first.out"));
    // Waits for the first wiper's line, so that a late one cannot be mistaken for a start by the
    // refused runs below.
    ASSERT_EQ(Recorded(1).size(), 1u);
    const int started = form.Exec1.Instance();

    // A mismatch keeps "old" in the component: the run must not go on with it.
    services.InputAnswers = {QString("typo")};
    Run("new", dir / "second", dir / "second.out");
    EXPECT_EQ(services.Messages(), std::vector<QString>{"Passwords did not match."});
    // The caption reads Finished after a refused run too, so only the absent output shows that
    // nothing was encrypted.
    EXPECT_EQ(form.Caption(), "XOR- Finished");
    EXPECT_FALSE(std::filesystem::exists(dir / "second.out"));

    // A refused source keeps "first" in the component.
    services.Errors.clear();
    // The answer matches this time, which leaves the missing source as the one reason to stop.
    services.InputAnswers = {QString("new")};
    Run("new", dir / "missing", dir / "second.out");
    EXPECT_EQ(services.Messages(), std::vector<QString>{"Input file not valid."});
    EXPECT_FALSE(std::filesystem::exists(dir / "second.out"));
    // The start count is what shows that no further wiper ran: Recorded(1) returns as soon as the
    // first line is there and could miss a later one.
    EXPECT_EQ(form.Exec1.Instance(), started);
    EXPECT_EQ(Recorded(1).size(), 1u);
}

TEST_F(XorWindowTest, OneFileAsSourceAndOutputIsRefusedByTheComponent) {
    form.WiperProgram = [p = Recorder()] { return p; };
    form.CheckBox1->setChecked(true);
    const Bytes content = RandomBytes(100);
    WriteFile(dir / "x", content);
    services.InputAnswers = {QString("pw")};
    // The two paths differ as text but name the same file, so comparing strings would not catch
    // it.
    Run("pw", dir / "x", dir / "./x");
    EXPECT_EQ(services.Messages(), std::vector<QString>{"Cannot overwrite InputFile."});
    EXPECT_EQ(ReadFile(dir / "x"), content);
    EXPECT_EQ(form.Exec1.Instance(), 0);
}

TEST_F(XorWindowTest, EmptyPasswordIsRefusedByTheComponent) {
    form.WiperProgram = [p = Recorder()] { return p; };
    form.CheckBox1->setChecked(true);
    WriteFile(dir / "plain", RandomBytes(100));
    // No value stands for a cancelled box; the one message expected is still that about the empty
    // password.
    services.InputAnswers = {std::nullopt};
    Run("", dir / "plain", dir / "out");
    EXPECT_EQ(services.Messages(), std::vector<QString>{"Must set a password in Component CryptIt."});
    EXPECT_EQ(services.Errors[0].Caption, "Morvane v2.0");
    EXPECT_EQ(form.Caption(), "XOR- Finished");
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
    EXPECT_EQ(form.Exec1.Instance(), 0);
}

TEST_F(XorWindowTest, WipesTheProcessedSourceWhenTicked) {
    form.WiperProgram = [p = Recorder()] { return p; };
    WriteFile(dir / "plain", RandomBytes(5000));
    form.CheckBox1->setChecked(true);
    services.InputAnswers = {QString("pw")};
    Run("pw", dir / "plain", dir / "out");
    EXPECT_TRUE(services.Errors.empty());
    // The parameter is the source path followed by /C100. Recorded polls for it because the wiper
    // runs as a process of its own.
    EXPECT_EQ(Recorded(1), std::vector<std::string>{dir / "plain/C100"});
}

TEST_F(XorWindowTest, ClosingRestoresTheCaptionAndKeepsTheBoxes) {
    WriteFile(dir / "plain", RandomBytes(10));
    services.InputAnswers = {QString("pw")};
    Run("pw", dir / "plain", dir / "out");
    form.Show();
    // The run left the caption at "XOR- Finished"; closing has to reset that but leave the typed
    // text alone.
    form.Button4->click();
    EXPECT_EQ(form.Caption(), "XOR Algorithm");
    EXPECT_EQ(form.Edit1->text(), "pw");
    EXPECT_EQ(form.Edit2->text(), PathText(dir / "plain"));
}

}  // namespace
}  // namespace morvane::test
