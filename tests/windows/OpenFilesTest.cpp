// Files given to morvane on its command line: which window opens, and what
// its boxes hold.
#include "app/OpenFiles.h"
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

// Hands file names to OpenFiles and reads the result from the windows' boxes. The intent is looked
// at first, then the extension: with Open, a known extension selects one cipher window for
// decrypting, and any other name becomes the source in the cipher windows. Encrypt disregards the
// extension, and Wipe fills Form107. Files that no window took come back as the return value, so
// an empty vector means all were placed.
class OpenFilesTest : public WindowsTest {
protected:
    OpenFilesTest() { CreateWindows(app, m); }

    struct Boxes {
        TForm* Form;
        TEdit* Source;
        TEdit* Output;
        const char* Extension;
    };
    // Holds the six cipher windows only; Form107 has no output box here and is checked by itself.
    std::vector<Boxes> All() const {
        const TWindows& w = m.Windows;
        return {{w.Form101, w.Form101->Edit2, w.Form101->Edit3, ".xor"},
                {w.Form102, w.Form102->Edit2, w.Form102->Edit3, ".des"},
                {w.Form103, w.Form103->Edit2, w.Form103->Edit3, ".idea"},
                {w.Form104, w.Form104->Edit2, w.Form104->Edit3, ".bf"},
                {w.Form105, w.Form105->Edit2, w.Form105->Edit3, ".rc4"},
                {w.Form106, w.Form106->Edit2, w.Form106->Edit3, ".rc5"}};
    }
    std::vector<std::string> Open(TFileIntent intent, std::vector<std::string> files) {
        return OpenFiles(m.Windows, {intent, std::move(files)});
    }
    QString In(const std::string& name) const { return QString::fromStdString(dir / name); }

    TMorvane m;
};

// Each extension opens its own window, ready to decrypt into the name
// without it; the other windows stay hidden and empty.
TEST_F(OpenFilesTest, AnEncryptedFileOpensItsCiphersWindow) {
    for (const Boxes& b : All()) {
        // All passes share the same windows, so what the last one left must be cleared or it would
        // pass for a result of this one.
        for (const Boxes& other : All()) {
            other.Form->hide();
            other.Source->clear();
            other.Output->clear();
        }
        // For example, "plan.bf" must show Form104 with "plan" as its output. No such file is
        // written: the name alone decides.
        const std::string name = std::string("plan") + b.Extension;
        EXPECT_TRUE(Open(TFileIntent::Open, {dir / name}).empty());
        EXPECT_TRUE(b.Form->isVisible()) << name;
        EXPECT_EQ(b.Source->text(), In(name));
        EXPECT_EQ(b.Output->text(), In("plan"));
        for (const Boxes& other : All()) {
            if (other.Form == b.Form) continue;
            EXPECT_TRUE(!other.Form->isVisible() && other.Source->text().isEmpty()) << name;
        }
    }
    EXPECT_FALSE(m.Windows.Form107->isVisible());
}

TEST_F(OpenFilesTest, ExtensionsMatchInAnyCaseAndTheProposedOutputIsNeverAnExistingFile) {
    WriteFile(dir / "plan.txt", {1});
    WriteFile(dir / "plan (2).txt", {1});
    // Dropping ".BF" gives "plan.txt", which exists, as does "plan (2).txt", so the number goes up
    // to 3. It stands before the remaining extension.
    Open(TFileIntent::Open, {dir / "plan.txt.BF"});
    EXPECT_TRUE(m.Windows.Form104->isVisible());
    EXPECT_EQ(m.Windows.Form104->Edit3->text(), In("plan (3).txt"));
}

// Any other file is for encrypting: the launcher is all that shows, and
// every cipher window has it as its source.
TEST_F(OpenFilesTest, AnyOtherFileIsTheSourceOfEveryCipherWindow) {
    // Only the DES output name is taken, so that window alone proposes "notes (2).des" while the
    // others keep number-free names.
    WriteFile(dir / "notes.des", {1});
    EXPECT_TRUE(Open(TFileIntent::Open, {dir / "notes"}).empty());
    for (const Boxes& b : All()) {
        EXPECT_FALSE(b.Form->isVisible());
        EXPECT_EQ(b.Source->text(), In("notes"));
        EXPECT_EQ(b.Output->text(),
                  In(std::string("notes") + (b.Extension == std::string(".des") ? " (2)" : "") + b.Extension));
    }
}

TEST_F(OpenFilesTest, EncryptTakesEveryFileForEncryptingAndWipeFillsTheFileWiper) {
    Open(TFileIntent::Encrypt, {dir / "old.bf"});
    // The extension is added even to a name that has one: Form104 proposes "old.bf.bf" and stays
    // hidden.
    for (const Boxes& b : All()) EXPECT_EQ(b.Output->text(), In(std::string("old.bf") + b.Extension));
    EXPECT_FALSE(m.Windows.Form104->isVisible());

    EXPECT_TRUE(Open(TFileIntent::Wipe, {dir / "old.bf"}).empty());
    EXPECT_TRUE(m.Windows.Form107->isVisible());
    EXPECT_EQ(m.Windows.Form107->Edit1->text(), In("old.bf"));
}

// A window takes one file; the files that found none are given back.
TEST_F(OpenFilesTest, OneFilePerWindow) {
    // Form104 goes to "a.bf", so "b.bf" is left over; "plain" is taken as the file to encrypt, so
    // "more" is left over. The files given back keep their order.
    const std::vector<std::string> left =
        Open(TFileIntent::Open, {dir / "a.bf", dir / "b.bf", dir / "c.des", dir / "plain", dir / "more"});
    EXPECT_EQ(left, (std::vector<std::string>{dir / "b.bf", dir / "more"}));
    EXPECT_EQ(m.Windows.Form104->Edit2->text(), In("a.bf"));
    EXPECT_EQ(m.Windows.Form102->Edit2->text(), In("c.des"));
    EXPECT_EQ(m.Windows.Form101->Edit2->text(), In("plain"));
    EXPECT_EQ(m.Windows.Form106->Edit3->text(), In("plain.rc5"));
    EXPECT_EQ(Open(TFileIntent::Wipe, {dir / "x", dir / "y"}), std::vector<std::string>{dir / "y"});
}

TEST(FileArguments, OptionsFilesAndTheEndOfOptions) {
    // After "--" even "--encrypt" is a file name, so the intent stays Wipe.
    const TFileArguments a = ParseFileArguments({"--wipe", "one", "--", "--encrypt", "-"});
    EXPECT_EQ(a.Intent, TFileIntent::Wipe);
    EXPECT_EQ(a.Files, (std::vector<std::string>{"one", "--encrypt", "-"}));
    EXPECT_EQ(ParseFileArguments({"--encrypt"}).Intent, TFileIntent::Encrypt);
    EXPECT_THROW(ParseFileArguments({"--bogus"}), Exception);
    // Relative names are taken from the current folder.
    TempDir dir;
    const std::string here = std::filesystem::current_path();
    // The current folder belongs to the whole process, so it is put back below, before the
    // temporary folder goes away.
    std::filesystem::current_path(dir.Path());
    TScriptedServices services;
    TApplication app(services);
    TMorvane m;
    CreateWindows(app, m);
    OpenFiles(m.Windows, {TFileIntent::Open, {"sub/x.rc4"}});
    // Going back before the check proves that the box got a full path on opening, not one worked
    // out later.
    std::filesystem::current_path(here);
    EXPECT_EQ(m.Windows.Form105->Edit2->text(), QString::fromStdString(dir / "sub/x.rc4"));
}

}  // namespace
}  // namespace morvane::test
