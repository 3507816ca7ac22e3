// Renders the launcher strip, the Blowfish window, the XOR window and the
// File Wiper window to PNG files in the folder given as the argument; with
// --dark after it, the Blowfish window under a dark desktop theme
// (Adwaita dark's colours) to blowfish-dark.png.
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QPixmap>
#include <QString>

#include "app/Startup.h"
#include "windows/BlowfishWindow.h"
#include "windows/FileWiperWindow.h"
#include "windows/XorWindow.h"

namespace {

// The two-colour constructor derives a whole palette from the button and window colours; the loop
// then replaces the roles named here in every colour group, so disabled text gets the same light
// grey as enabled text.
QPalette DarkTheme() {
    QPalette p(QColor(0x353535), QColor(0x353535));
    for (auto [role, colour] : {std::pair{QPalette::WindowText, 0xeeeeec},
                                {QPalette::Text, 0xeeeeec},
                                {QPalette::ButtonText, 0xeeeeec},
                                {QPalette::Base, 0x2d2d2d},
                                {QPalette::Button, 0x353535},
                                {QPalette::Highlight, 0x15539e}}) {
        p.setColor(QPalette::All, role, QColor(colour));
    }
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    // The flag counts only as the second argument after the program's name, spelled exactly. Any
    // other count or word ends in the usage text and status 2, before a QApplication exists.
    const bool dark = argc == 3 && std::strcmp(argv[2], "--dark") == 0;
    if (argc != 2 && !dark) {
        std::fprintf(stderr, "usage: morvane_screenshots FOLDER [--dark]\n");
        return 2;
    }
    QApplication qt(argc, argv);
    // Set before CreateWindows, so that the controls are already built under the dark colours.
    if (dark) QApplication::setPalette(DarkTheme());
    morvane::TQtServices services;
    morvane::TApplication app(services);
    morvane::TMorvane m;
    morvane::CreateWindows(app, m);
    m.Form100->Show();

    auto& blowfish = *m.Windows.Form104;
    blowfish.Show();
    blowfish.Edit1->setText("secret");
    blowfish.Edit2->setText("/home/ann/plan.txt");
    blowfish.Edit3->setText("/home/ann/plan.bf");
    blowfish.CheckBox1->setChecked(true);

    auto& xorWindow = *m.Windows.Form101;
    xorWindow.Show();
    xorWindow.Edit1->setText("secret");
    xorWindow.Edit2->setText("/home/ann/plan.txt");
    xorWindow.Edit3->setText("/home/ann/plan.xor");
    xorWindow.RadioButton2->setChecked(true);
    xorWindow.CheckBox1->setChecked(true);

    auto& wiper = *m.Windows.Form107;
    wiper.Show();
    wiper.Edit1->setText("/home/ann/plan.txt");

    // Handles the show and layout events still queued, so that the grabs see the windows in their
    // settled state.
    QApplication::processEvents();
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // save() returns false when a file cannot be written, and && then skips the images after it.
    const bool ok =
        dark ? blowfish.grab().save(folder + "/blowfish-dark.png")
             : m.Form100->grab().save(folder + "/launcher.png") && blowfish.grab().save(folder + "/blowfish.png") &&
                   xorWindow.grab().save(folder + "/xor.png") && wiper.grab().save(folder + "/filewiper.png");
    // Reached after a failed save too, because the result becomes the exit status only afterwards.
    m.Form100->Wiper.Remove();
    return ok ? 0 : 1;
}
