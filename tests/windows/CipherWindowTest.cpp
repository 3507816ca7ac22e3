// The five cipher windows end to end on temporary files.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "cipher/blowfish/Blowfish.h"
#include "cipher/des/Des.h"
#include "cipher/idea/Idea.h"
#include "cipher/rc4/Rc4.h"
#include "cipher/rc5/Rc5.h"
#include "platform/forms/Text.h"
#include "tests/windows/WindowsTest.h"
#include "windows/BlowfishWindow.h"
#include "windows/DesWindow.h"
#include "windows/IdeaWindow.h"
#include "windows/Rc4Window.h"
#include "windows/Rc5Window.h"

namespace morvane::test {
namespace {

// One cipher window: how to make it, the core component it drives, and its captions.
struct Window {
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* Name;
    std::function<TCipherForm&(TApplication&)> Create;
    // Makes a new component on each call, so no key or path is left over from another test.
    std::function<std::unique_ptr<TCrypto>()> Core;
    // Expected while the run is still going, unlike Finished, which is read once the window is
    // idle.
    const char* Encrypting;
    const char* Decrypting;
    const char* Finished;
    const char* Closed;
    // Whether closing empties the password and both paths; true only in the DES row.
    bool ClearsOnClose;
};

// Gives every form type the same signature, returning it as its base, so that the table can hold
// them all in one field.
template <class Form>
TCipherForm& Make(TApplication& app) {
    return app.CreateForm<Form>();
}
template <class Cipher>
std::unique_ptr<TCrypto> Core() {
    return std::make_unique<Cipher>();
}

// One row for each window; every TEST_P below runs once per row. Captions are compared letter by
// letter, so a change to a window's caption needs the same change here.
const Window Windows[] = {
    {"DES", Make<TForm102>, Core<TDES>, "DES Algorithm- Encrypting...", "DES Algorithm- Decrypting...",
     "DES Algorithm- Finished", "DES Algorithm", true},
    {"IDEA", Make<TForm103>, Core<TIDEA>, "IDEA Algorithm- Encrypting...", "IDEA Algorithm- Decrypting...",
     "IDEA Algorithm- Finished", "IDEA Algorithm", false},
    {"Blowfish", Make<TForm104>, Core<TBlowFish>, "Blowfish Algorithm- Encrypting...",
     "Blowfish Algorithm- Decrypting...", "Blowfish Algorithm- Finished", "Blowfish Algorithm", false},
    {"RC4", Make<TForm105>, Core<TRC4>, "RSA RC4 Algorithm- Encrypting...", "RSA RC4 Algorithm- Decrypting...",
     "RSA RC4 Algorithm- Finished", "RSA RC4 Algorithm", false},
    {"RC5", Make<TForm106>, Core<TRC5>, "RSA RC5 Algorithm- Encrypting...", "RSA RC5 Algorithm- Decrypting...",
     "RSA RC5 Algorithm- Finshed", "RSA RC5 Algorithm", false},
};

// What the core writes for `source` with `key`.
Bytes CoreOutput(TCrypto& c, const std::string& source, const std::string& output, const std::string& key,
                 bool encrypt) {
    // Source, output, key and mode are all set before the run, since Encrypt and Decrypt are given
    // none of them. The result is the reference that a window's output file must equal byte for
    // byte.
    c.SetInputType(SourceFile);
    c.SetInputFilePath(source);
    c.SetOutputFilePath(output);
    c.SetKey(key);
    c.SetCipherMode(ECBMode);
    encrypt ? c.Encrypt(false) : c.Decrypt(false);
    return ReadFile(output);
}

class CipherWindowTest : public WindowsTest, public ::testing::WithParamInterface<Window> {
protected:
    // Initialized after the WindowsTest base, so `app` exists by then. The form is held by
    // reference and not deleted here.
    TCipherForm& form = GetParam().Create(app);

    // The default password has accented letters, so each run that uses it also covers the
    // conversion from typed text to key bytes.
    void Fill(const std::string& source, const std::string& output, const QString& password = "clé secrète") {
        form.Edit1->setText(password);
        form.Edit2->setText(PathText(source));
        form.Edit3->setText(PathText(output));
    }
    // Returns only when the window is idle, so callers can read files and errors at once. A test
    // that needs the caption during the run must click by itself.
    void Press(TButton* b) {
        QTest::mouseClick(b, Qt::LeftButton);
        WaitIdle(form);
    }
};

TEST_P(CipherWindowTest, EncryptsAndDecryptsAsTheCoreWithCaptionsOfTheRun) {
    const Bytes plain = RandomBytes(10000);
    WriteFile(dir / "plain", plain);
    // A hex escape takes in every hex digit that follows. Here the space ends the first and the t
    // ends the second; a letter from a to f in their place would be swallowed.
    const std::string key = "cl\xe9 secr\xe8te";  // the typed password in the 8-bit character set
    const Bytes expected = CoreOutput(*GetParam().Core(), dir / "plain", dir / "expected", key, true);

    Fill(dir / "plain", dir / "cipher");
    // Clicked without Press, which would wait for the end and miss the caption shown during the
    // run.
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    EXPECT_EQ(form.Caption(), GetParam().Encrypting);
    WaitIdle(form);
    EXPECT_EQ(form.Caption(), GetParam().Finished);
    EXPECT_EQ(ReadFile(dir / "cipher"), expected);

    Fill(dir / "cipher", dir / "back");
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    EXPECT_EQ(form.Caption(), GetParam().Decrypting);
    WaitIdle(form);
    EXPECT_EQ(form.Caption(), GetParam().Finished);
    Bytes back = ReadFile(dir / "back");
    // The decrypted file may be longer than the source, so only its first 10000 bytes are
    // compared. The assertion has to come first: resize would fill a shorter result with zeros.
    ASSERT_GE(back.size(), plain.size());
    back.resize(plain.size());
    EXPECT_EQ(back, plain);
    EXPECT_TRUE(services.Errors.empty());

    // Shown first, so that the form being hidden after Button4 is the work of the button.
    form.Show();
    form.Button4->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.Caption(), GetParam().Closed);
    // Compared with the flag rather than just expected empty, so windows that keep their fields
    // are checked for keeping them.
    EXPECT_EQ(form.Edit1->text().isEmpty(), GetParam().ClearsOnClose);
    EXPECT_EQ(form.Edit2->text().isEmpty(), GetParam().ClearsOnClose);
    EXPECT_EQ(form.Edit3->text().isEmpty(), GetParam().ClearsOnClose);
}

TEST_P(CipherWindowTest, WipesTheSourceOnlyWhenTickedAndTheOutputReadsBack) {
    // Recorder() runs once, when the lambda is made; each later call returns that same path.
    form.WiperProgram = [p = Recorder()] { return p; };
    WriteFile(dir / "plain", RandomBytes(5000));
    Fill(dir / "plain", dir / "cipher");
    form.CheckBox1->setChecked(true);
    // One answer, equal to the typed password, for the one encryption with the box ticked. The
    // second press, with the box clear, has none waiting.
    services.InputAnswers = {QString("clé secrète")};
    Press(form.Button2);
    // The wiper gets the source path with /C100 joined to it as a single argument.
    EXPECT_EQ(Recorded(1), std::vector<std::string>{dir / "plain/C100"});
    EXPECT_TRUE(services.Errors.empty());

    const int started = form.Exec1.Instance();
    form.CheckBox1->setChecked(false);
    Press(form.Button2);
    // An unchanged instance number shows that the second press started no program; the record
    // below, still one entry long, confirms it.
    EXPECT_EQ(form.Exec1.Instance(), started);
    EXPECT_EQ(Recorded(1).size(), 1u);
}

TEST_P(CipherWindowTest, MissingSourceGivesFileNotFoundNoOutputAndNoWipe) {
    form.WiperProgram = [p = Recorder()] { return p; };
    Fill(dir / "missing", dir / "cipher");
    form.CheckBox1->setChecked(true);
    Press(form.Button2);
    // The caption reads as finished after a failed run too, so the error list is what tells the
    // two apart.
    EXPECT_EQ(form.Caption(), GetParam().Finished);
    ASSERT_EQ(services.Errors.size(), 1u);
    EXPECT_EQ(services.Errors[0].Message, "File not found");
    EXPECT_EQ(services.Errors[0].Caption, "Morvane v2.0");
    EXPECT_FALSE(std::filesystem::exists(dir / "cipher"));
    // Still 0 in a new form means that no program has been started, even with the box ticked.
    EXPECT_EQ(form.Exec1.Instance(), 0);
}

// The generator turns each row's Name into the test's suffix, so a failure shows the cipher
// instead of an index.
INSTANTIATE_TEST_SUITE_P(Windows, CipherWindowTest, ::testing::ValuesIn(Windows),
                         [](const auto& info) { return std::string(info.param.Name); });

class BlowfishWindowTest : public WindowsTest {
protected:
    TForm104& form = app.CreateForm<TForm104>();
};

TEST_F(BlowfishWindowTest, RefusesOneFileNamedTwiceAndChangesNothing) {
    const Bytes content = RandomBytes(100);
    WriteFile(dir / "x", content);
    // A hard link is the same file under an unrelated name, so comparing the two paths as text
    // could not find it.
    ASSERT_EQ(::link((dir / "x").c_str(), (dir / "hard").c_str()), 0);
    // Makes "x" and "./x" name the file in the test's folder. The working directory belongs to the
    // whole process, so it is set back at the end, before the folder is removed.
    ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
    form.WiperProgram = [p = Recorder()] { return p; };
    form.CheckBox1->setChecked(true);
    // In order: two relative spellings, absolute against relative, a hard link, and two empty
    // boxes, which count as the same name.
    const std::pair<QString, QString> cases[] = {
        {"x", "./x"}, {PathText(dir / "x"), "x"}, {"x", PathText(dir / "hard")}, {"", ""}};
    for (const auto& [source, output] : cases) {
        // Without this the second case would also see the first one's message, and the exact
        // comparison below would fail.
        services.Errors.clear();
        form.Edit1->setText("pw");
        form.Edit2->setText(source);
        form.Edit3->setText(output);
        form.Button2->click();
        WaitIdle(form);
        ASSERT_EQ(services.Messages(), std::vector<QString>{"The output and input cannot be the same"})
            << source.toStdString();
        // The caption of a window that has not run: the refusal comes before any work starts.
        EXPECT_EQ(form.Caption(), "Blowfish Algorithm");
        EXPECT_EQ(ReadFile(dir / "x"), content);
    }
    // recorder.sh is there because Recorder() put it there; any other extra name would be a file
    // left by a refused run.
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"hard", "recorder.sh", "x"}));
    ASSERT_EQ(::chdir("/"), 0);
}

TEST_F(BlowfishWindowTest, AnOutputThatDoesNotReadBackStopsTheWipe) {
    // Output to a device that keeps nothing: the source must survive.
    const Bytes source = RandomBytes(100);
    WriteFile(dir / "plain", source);
    form.WiperProgram = [p = Recorder()] { return p; };
    form.CheckBox1->setChecked(true);
    form.Edit1->setText("a long password");
    form.Edit2->setText(PathText(dir / "plain"));
    // Writes here succeed but nothing can be read back, so only a check of the output after the
    // run can notice the loss.
    form.Edit3->setText("/dev/null");
    form.Button2->click();
    WaitIdle(form);
    EXPECT_EQ(services.Errors.size(), 1u);
    EXPECT_EQ(form.Caption(), "Blowfish Algorithm- Finished");
    EXPECT_EQ(form.Exec1.Instance(), 0);
    EXPECT_EQ(ReadFile(dir / "plain"), source);
}

// Decrypting with a wrong password and "Wipe Source File": the output looks
// like random data, so the window asks, No being the default; No keeps both
// files and shows no error, Yes wipes.
TEST_F(BlowfishWindowTest, ADecryptionThatLooksRandomAsksBeforeTheWipe) {
    // Words of random letters: text, with no period that ECB would keep.
    Bytes text = RandomBytes(10000, 8);
    // Multiples of 6 become spaces, about one byte in six; the others become letters. 12 gives a
    // space, and 27 gives 'b', since 27 % 26 is 1.
    for (auto& b : text) b = b % 6 == 0 ? ' ' : static_cast<std::uint8_t>('a' + b % 26);
    WriteFile(dir / "letter", text);
    form.Edit1->setText("right password");
    form.Edit2->setText(PathText(dir / "letter"));
    form.Edit3->setText(PathText(dir / "letter.bf"));
    form.Button2->click();
    WaitIdle(form);

    form.WiperProgram = [p = Recorder()] { return p; };
    form.CheckBox1->setChecked(true);
    form.Edit1->setText("wrong password");
    form.Edit2->setText(PathText(dir / "letter.bf"));
    form.Edit3->setText(PathText(dir / "back"));
    // Taken in order: the first decryption gets No, the second gets Yes.
    services.ConfirmAnswers = {false, true};
    form.Button3->click();
    WaitIdle(form);
    ASSERT_EQ(services.Questions.size(), 1u);
    EXPECT_EQ(
        services.Questions[0],
        "The decrypted file looks like random data: the password may be wrong. Wipe the encrypted source anyway?");
    EXPECT_TRUE(services.Errors.empty());
    EXPECT_EQ(form.Exec1.Instance(), 0) << "wiped after No";
    EXPECT_TRUE(std::filesystem::exists(dir / "letter.bf"));
    EXPECT_TRUE(std::filesystem::exists(dir / "back"));

    // The same wrong password again, now answered Yes. The third run below reads letter.bf once
    // more, so the test relies on the recorder leaving that file in place.
    form.Button3->click();
    WaitIdle(form);
    EXPECT_EQ(services.Questions.size(), 2u);
    EXPECT_EQ(Recorded(1), std::vector<std::string>{dir / "letter.bf/C100"});

    // The right password gives text back: no question, the wipe goes ahead.
    form.Edit1->setText("right password");
    form.Button3->click();
    WaitIdle(form);
    // Still two, so the right password raised no question, while the record grows to a second
    // entry.
    EXPECT_EQ(services.Questions.size(), 2u);
    EXPECT_EQ(Recorded(2).size(), 2u);
    EXPECT_TRUE(services.Errors.empty());
}

// A wiper that cannot start or that fails is reported, not taken as done.
TEST_F(BlowfishWindowTest, AWipeThatFailsIsReported) {
    WriteFile(dir / "plain", RandomBytes(5000));
    form.CheckBox1->setChecked(true);
    form.Edit1->setText("a long password");
    form.Edit2->setText(PathText(dir / "plain"));
    form.Edit3->setText(PathText(dir / "out"));
    // Names a file that does not exist, so the start itself fails. The script further down does
    // start, and fails by its exit status.
    form.WiperProgram = [this] { return dir / "no wiper here"; };
    // One answer for each of the two encryptions with the box ticked.
    services.InputAnswers = {QString("a long password"), QString("a long password")};
    form.Button2->click();
    WaitIdle(form);
    const std::string failing = dir / "failing.sh";
    // The unnamed stream closes at the end of this statement. The script is then complete and no
    // longer open for writing, which Linux requires before it will run a file.
    std::ofstream(failing) << "#!/bin/sh\necho 'raze: it went wrong' >&2\nexit 1\n";
    ::chmod(failing.c_str(), 0755);
    form.WiperProgram = [failing] { return failing; };
    form.Button2->click();
    WaitIdle(form);
    // One message for each run, in order. The second is the script's error line without its "raze:
    // " prefix.
    EXPECT_EQ(services.Messages(),
              (std::vector<QString>{PathText("The source file was not wiped: the wiper program " +
                                             (dir / "no wiper here") + " cannot be started: File Not Found"),
                                    "The source file was not wiped: it went wrong"}));
    // The encryption itself was completed; only the wipe failed, and the source is still there.
    EXPECT_EQ(form.Caption(), "Blowfish Algorithm- Finished");
    EXPECT_TRUE(std::filesystem::exists(dir / "plain"));
}

TEST_F(BlowfishWindowTest, PasswordOutsideTheCodePageRunsNothing) {
    WriteFile(dir / "plain", RandomBytes(100));
    // Cyrillic letters have no place in the 8-bit set that the key is made from. The run must stop
    // with an error rather than encrypt with a changed password.
    form.Edit1->setText(QString::fromUtf8("пароль"));
    form.Edit2->setText(PathText(dir / "plain"));
    form.Edit3->setText(PathText(dir / "cipher"));
    form.Button2->click();
    WaitIdle(form);
    EXPECT_EQ(services.Errors.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir / "cipher"));
}

TEST_F(BlowfishWindowTest, BrowseSetsTheBoxEvenWhenCancelled) {
    form.Edit2->setText("typed");
    // Cancel, choose, cancel. The first cancel empties the typed text, while the last leaves the
    // name chosen before it.
    services.FileAnswers = {std::nullopt, QString("/data/first"), std::nullopt};
    form.Button1->click();
    EXPECT_EQ(form.Edit2->text(), "");
    form.Button1->click();
    EXPECT_EQ(form.Edit2->text(), "/data/first");
    form.Button1->click();
    EXPECT_EQ(form.Edit2->text(), "/data/first");
    EXPECT_EQ(services.FileTitles, (std::vector<QString>{"Source Phile", "Source Phile", "Source Phile"}));

    services.FileAnswers = {std::nullopt};
    form.Button5->click();
    // A cancel here gives an empty box although a source was chosen earlier, so the two buttons do
    // not share a remembered name.
    EXPECT_EQ(form.Edit3->text(), "");
    EXPECT_EQ(services.FileTitles.back(), "Output Phile");
}

// Every field is filled and the box ticked first, so that a button clearing too much would be
// caught.
TEST_F(BlowfishWindowTest, ClearEmptiesOnlyThePassword) {
    form.Edit1->setText("pw");
    form.Edit2->setText("a");
    form.Edit3->setText("b");
    form.CheckBox1->setChecked(true);
    form.Button6->click();
    EXPECT_EQ(form.Edit1->text(), "");
    EXPECT_EQ(form.Edit2->text(), "a");
    EXPECT_EQ(form.Edit3->text(), "b");
    EXPECT_TRUE(form.CheckBox1->isChecked());
}

TEST_F(BlowfishWindowTest, TabOrderAndNamesAreThoseOfTheWindow) {
    const std::vector<QString> order = {"Edit2",   "Edit1",   "Edit3",   "Button2", "Button3",
                                        "Button4", "Button5", "Button1", "Button6", "CheckBox1"};
    std::vector<QString> chain;
    QWidget* w = form.Edit2;
    do {
        // The focus chain runs through all the widgets of the window, so those not in the list are
        // passed over.
        if (std::find(order.begin(), order.end(), w->objectName()) != order.end()) chain.push_back(w->objectName());
        // The chain is a ring: starting at Edit2, the loop ends when it comes round to Edit2
        // again.
        w = w->nextInFocusChain();
    } while (w != form.Edit2);
    EXPECT_EQ(chain, order);
    EXPECT_EQ(form.Edit1->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.Button2->geometry(), QRect(10, 165, 89, 33));
    EXPECT_EQ(form.CheckBox1->geometry(), QRect(30, 130, 136, 17));
}

TEST_F(BlowfishWindowTest, AFileDroppedOnAPathBoxFillsItWithThePath) {
    // The space in the name shows that the box gets a plain path and not a URL with %20 in it.
    const QString path = PathText(dir / "dropped file");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once, so the event can live on the stack and its accepted state can be
    // read on the next line. The enter event goes before the drop, as in a real drag.
    QCoreApplication::sendEvent(form.Edit3, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.Edit3, &drop);
    EXPECT_EQ(form.Edit3->text(), path);
}

// Uses no fixture, so it builds its own services first and then the application that refers to
// them; they are destroyed in the reverse order.
TEST(Rc5WindowTest, HandsTheSpinBoxRoundsToTheComponent) {
    TScriptedServices services;
    TApplication app(services);
    TempDir dir;
    auto& form = app.CreateForm<TForm106>();
    EXPECT_EQ(form.SpinEdit1->minimum(), 1);
    EXPECT_EQ(form.SpinEdit1->maximum(), 255);
    EXPECT_EQ(form.SpinEdit1->Value(), 8);
    WriteFile(dir / "plain", RandomBytes(3000));
    TRC5 core;
    // Differs from the box's initial 8, so equal output shows that the window passed on the value
    // set in the box.
    core.SetRounds(12);
    const Bytes expected = CoreOutput(core, dir / "plain", dir / "expected", "pw", true);

    form.SpinEdit1->setValue(12);
    form.Edit1->setText("pw");
    form.Edit2->setText(PathText(dir / "plain"));
    form.Edit3->setText(PathText(dir / "cipher"));
    form.Button2->click();
    while (form.Busy()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // One more pass, for events still queued when the form stops being busy.
    QCoreApplication::processEvents();
    EXPECT_EQ(form.RC51().Rounds(), 12);
    EXPECT_EQ(ReadFile(dir / "cipher"), expected);
}

}  // namespace
}  // namespace morvane::test
