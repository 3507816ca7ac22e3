// What the windows check before they wipe: after a decryption, a verdict
// that is not plausible asks first (No by default); after an encryption in
// a cipher window, the password is typed again. Real files of each kind,
// scripted boxes.
#include <filesystem>
#include <functional>

#include "platform/forms/Text.h"
#include "support/Kinds.h"
#include "tests/windows/WindowsTest.h"
#include "windows/BlowfishWindow.h"
#include "windows/DesWindow.h"
#include "windows/IdeaWindow.h"
#include "windows/Rc4Window.h"
#include "windows/Rc5Window.h"
#include "windows/XorWindow.h"

namespace morvane::test {
namespace {

const char* const Question =
    "The decrypted file looks like random data: the password may be wrong. Wipe the "
    "encrypted source anyway?";

class WipeChecksTest : public WindowsTest {
protected:
    // Runs the window's Encrypt or Decrypt on `source` into `output`.
    void Run(TForm& form, TEdit* password, TEdit* from, TEdit* to, TButton* button, const QString& key,
             const std::string& source, const std::string& output) {
        password->setText(key);
        from->setText(PathText(source));
        to->setText(PathText(output));
        button->click();
        WaitIdle(form);
    }
    void Run(TCipherForm& form, bool encrypt, const QString& key, const std::string& source,
             const std::string& output) {
        Run(form, form.Edit1, form.Edit2, form.Edit3, encrypt ? form.Button2 : form.Button3, key, source, output);
    }
};

// mismatch, cancel, match: only a match wipes; a mismatch says so, a cancel
// says nothing; the output is kept every time.
TEST_F(WipeChecksTest, TheCipherWindowsAskForThePasswordAgainBeforeWipingThePlainText) {
    auto& form = app.CreateForm<TForm104>();
    form.WiperProgram = [p = Recorder()] { return p; };
    form.CheckBox1->setChecked(true);
    struct Case {
        const char* name;
        std::optional<QString> again;
        std::vector<QString> errors;
        bool wiped;
    } const cases[] = {
        {"mismatch",
         QString("a long passwort"),
         {"The passwords did not match; the source file was not wiped."},
         false},
        {"cancel", std::nullopt, {}, false},
        {"match", QString("a long password"), {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.Errors.clear();
        services.InputPrompts.clear();
        WriteFile(dir / "plan", RandomBytes(3000));
        const int started = form.Exec1.Instance();
        services.InputAnswers = {c.again};
        Run(form, true, "a long password", dir / "plan", dir / "plan.bf");
        EXPECT_EQ(services.InputPrompts,
                  std::vector<QString>{"Verify Password|Enter the password again to wipe the source file|masked"});
        EXPECT_EQ(services.Messages(), c.errors);
        EXPECT_EQ(form.Exec1.Instance() != started, c.wiped);
        EXPECT_TRUE(std::filesystem::exists(dir / "plan.bf"));
        EXPECT_EQ(form.Caption(), "Blowfish Algorithm- Finished");
    }
    // Without "Wipe Source File" nothing is asked.
    form.CheckBox1->setChecked(false);
    services.InputPrompts.clear();
    Run(form, true, "a long password", dir / "plan", dir / "plan.bf");
    EXPECT_TRUE(services.InputPrompts.empty());
}

struct TWindow {
    const char* Name;
    std::function<TCipherForm&(TApplication&)> Create;
};

template <class Form>
TCipherForm& Make(TApplication& app) {
    return app.CreateForm<Form>();
}

// The files that a wrong password wiped before: tar, an ELF binary, an
// SQLite database, zeros, a formatted manual page, an indented text; and
// compressed data and a short text, which a right one could not wipe.
TEST_F(WipeChecksTest, EachCipherWindowWipesARightDecryptionOfEveryKindAndAsksOnAWrongOne) {
    const auto& kinds = TKinds::Get();
    const TWindow windows[] = {{"DES", Make<TForm102>},
                               {"IDEA", Make<TForm103>},
                               {"Blowfish", Make<TForm104>},
                               {"RC4", Make<TForm105>},
                               {"RC5", Make<TForm106>}};
    for (const auto& w : windows) {
        TCipherForm& form = w.Create(app);
        form.WiperProgram = [p = Recorder()] { return p; };
        for (const char* kind : {"tar", "elf", "sqlite", "zeros", "manual", "indented", "gzip", "short"}) {
            SCOPED_TRACE(std::string(w.Name) + ", " + kind);
            form.CheckBox1->setChecked(false);
            Run(form, true, "a long password", kinds.Path(kind), dir / "encrypted");
            form.CheckBox1->setChecked(true);

            services.Questions.clear();
            services.ConfirmAnswers = {false};
            int started = form.Exec1.Instance();
            Run(form, false, "the wrong password", dir / "encrypted", dir / "decrypted");
            EXPECT_EQ(services.Questions.size(), 1u);
            EXPECT_EQ(form.Exec1.Instance(), started) << "wiped after a wrong password";
            services.ConfirmAnswers.clear();

            std::filesystem::remove(dir / "decrypted");
            Run(form, false, "a long password", dir / "encrypted", dir / "decrypted");
            EXPECT_EQ(services.Questions.size(), 1u) << "asked after the right password";
            EXPECT_NE(form.Exec1.Instance(), started) << "not wiped after the right password";
            EXPECT_TRUE(services.Errors.empty());
            std::filesystem::remove(dir / "decrypted");
        }
    }
}

// The question says what may be wrong: the rounds in the RC5 window; and
// when nothing can be told (one block of a file of zeros), that.
TEST_F(WipeChecksTest, TheQuestionNamesWhatMayBeWrong) {
    const auto& kinds = TKinds::Get();
    auto& rc5 = app.CreateForm<TForm106>();
    rc5.WiperProgram = [p = Recorder()] { return p; };
    Run(rc5, true, "pw", kinds.Path("tar"), dir / "tar.rc5");
    rc5.CheckBox1->setChecked(true);
    rc5.SpinEdit1->setValue(12);
    services.ConfirmAnswers = {false};
    Run(rc5, false, "pw", dir / "tar.rc5", dir / "tar");
    rc5.SpinEdit1->setValue(8);
    Run(rc5, true, "pw", kinds.Path("zeros"), dir / "zeros.rc5");
    std::filesystem::remove(dir / "zeros");
    services.ConfirmAnswers = {false};
    Run(rc5, false, "wrong", dir / "zeros.rc5", dir / "zeros");
    EXPECT_EQ(services.Questions,
              (std::vector<QString>{"The decrypted file looks like random data: the password or the number of rounds "
                                    "may be wrong. Wipe the encrypted source anyway?",
                                    "Morvane cannot tell whether the decrypted file is right: it is too short to "
                                    "judge. Wipe the encrypted source anyway?"}));
    EXPECT_EQ(rc5.Exec1.Instance(), 0);

    auto& blowfish = app.CreateForm<TForm104>();
    blowfish.WiperProgram = [p = Recorder()] { return p; };
    Run(blowfish, true, "a long password", kinds.Path("sqlite"), dir / "db.bf");
    blowfish.CheckBox1->setChecked(true);
    services.ConfirmAnswers = {false};
    Run(blowfish, false, "another password", dir / "db.bf", dir / "db");
    EXPECT_EQ(services.Questions.back(), Question);
}

// The XOR window keeps its own verification of the password; a wrong level
// gives random data, and the question names the level.
TEST_F(WipeChecksTest, TheXorWindowAsksOnAWrongLevelAndWipesOnTheRightOne) {
    auto& form = app.CreateForm<TForm101>();
    form.WiperProgram = [p = Recorder()] { return p; };
    const auto run = [&](TButton* button, const std::string& source, const std::string& output) {
        services.InputAnswers = {QString("xor password")};
        Run(form, form.Edit1, form.Edit2, form.Edit3, button, "xor password", source, output);
    };
    form.RadioButton3->setChecked(true);
    run(form.Button2, TKinds::Get().Path("tar"), dir / "tar.xor");
    form.CheckBox1->setChecked(true);
    form.RadioButton1->setChecked(true);
    services.ConfirmAnswers = {false};
    run(form.Button3, dir / "tar.xor", dir / "tar");
    EXPECT_EQ(services.Questions, std::vector<QString>{"The decrypted file looks like random data: the password or "
                                                       "the encryption level may be wrong. Wipe the encrypted "
                                                       "source anyway?"});
    EXPECT_EQ(form.Exec1.Instance(), 0);
    form.RadioButton3->setChecked(true);
    std::filesystem::remove(dir / "tar");
    run(form.Button3, dir / "tar.xor", dir / "tar");
    EXPECT_EQ(services.Questions.size(), 1u);
    EXPECT_EQ(Recorded(1), std::vector<std::string>{dir / "tar.xor/C100"});
    EXPECT_TRUE(services.Errors.empty());
}

}  // namespace
}  // namespace morvane::test
