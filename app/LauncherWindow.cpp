/*
 * Builds the launcher's strip and menu and gives a button and its menu item the same action. The
 * handlers look up their target in windows_ at the moment of the click, so the form can be built
 * before the windows it opens. Showing and closing the form drive Wiper, which ties the placed
 * program to the launcher's time on screen.
 */
#include "app/LauncherWindow.h"

#include "windows/BlowfishWindow.h"
#include "windows/DesWindow.h"
#include "windows/FileWiperWindow.h"
#include "windows/IdeaWindow.h"
#include "windows/Rc4Window.h"
#include "windows/Rc5Window.h"
#include "windows/XorWindow.h"

namespace morvane {

// The table is kept by reference because its pointers are still null at this point; a copy would
// stay null. It must outlive this form.
TForm100::TForm100(TApplication& app, const TWindows& windows) : TForm(app, "Form100"), windows_(windows) {
    MainMenu1 = new TMainMenu(this, "MainMenu1");
    SetBounds(18, 1, 770, 90);
    SetCaption("Morvane v2.0");
    QWidget* c = Client();
    // The left edges step by 95, a button of 89 and a gap of 6, so the last button ends at 670 +
    // 89 = 759.
    Button4 = new TButton(c, "Button4", {5, 5, 89, 33}, "&Blowfish");
    Button2 = new TButton(c, "Button2", {100, 5, 89, 33}, "DES");
    Button3 = new TButton(c, "Button3", {195, 5, 89, 33}, "&IDEA");
    Button5 = new TButton(c, "Button5", {290, 5, 89, 33}, "RC&4");
    Button6 = new TButton(c, "Button6", {385, 5, 89, 33}, "RC&5");
    Button1 = new TButton(c, "Button1", {480, 5, 89, 33}, "&XOR");
    Button7 = new TButton(c, "Button7", {575, 5, 89, 33}, "File Wiper");
    Button8 = new TButton(c, "Button8", {670, 5, 89, 33}, "&Close");
    // Tab does not follow the strip: it starts at XOR, sixth from the left, and reaches DES and
    // File Wiper after Close.
    SetTabOrder({Button1, Button3, Button4, Button5, Button6, Button8, Button2, Button7});

    QMenu* phile = MainMenu1->AddMenu("Phile1", "Phile");
    Exit1 = &MainMenu1->AddItem(phile, "Exit1", "Exit");
    QMenu* window = MainMenu1->AddMenu("Window1", "Window");
    XOR1 = &MainMenu1->AddItem(window, "XOR1", "XOR", "Alt+X");
    IDEA1 = &MainMenu1->AddItem(window, "IDEA1", "IDEA", "Alt+I");
    Blowfish1 = &MainMenu1->AddItem(window, "Blowfish1", "Blowfish", "Alt+B");
    RSARC41 = &MainMenu1->AddItem(window, "RSARC41", "RSA RC4", "Alt+4");
    RSARC51 = &MainMenu1->AddItem(window, "RSARC51", "RSA RC5", "Alt+5");
    FileWiper1 = &MainMenu1->AddItem(window, "FileWiper1", "File Wiper", "Alt+W");
    MainMenu1->BindShortcuts(*this);
    SetMenu(MainMenu1);

    Button1->OnClick = XOR1->OnClick = [this] { windows_.Form101->Show(); };
    // DES has no menu item, so this handler is set on the button alone.
    Button2->OnClick = [this] { windows_.Form102->Show(); };
    Button3->OnClick = IDEA1->OnClick = [this] { windows_.Form103->Show(); };
    Button4->OnClick = Blowfish1->OnClick = [this] { windows_.Form104->Show(); };
    Button5->OnClick = RSARC41->OnClick = [this] { windows_.Form105->Show(); };
    Button6->OnClick = RSARC51->OnClick = [this] { windows_.Form106->Show(); };
    Button7->OnClick = FileWiper1->OnClick = [this] { windows_.Form107->Show(); };
    Button8->OnClick = Exit1->OnClick = [this] { Close(); };
    OnShow = [this] { FormShow(); };
    OnClose = [this] { FormClose(); };
}

void TForm100::FormShow() { Wiper.Deploy(); }

}  // namespace morvane
