/*
 * Creates the launcher and then the windows it opens, filling the table that the launcher already
 * refers to, and hands each of those windows a way to ask for the wiper program's path.
 */
#include "app/Startup.h"

#include "windows/BlowfishWindow.h"
#include "windows/DesWindow.h"
#include "windows/FileWiperWindow.h"
#include "windows/IdeaWindow.h"
#include "windows/Rc4Window.h"
#include "windows/Rc5Window.h"
#include "windows/XorWindow.h"

namespace morvane {

void CreateWindows(TApplication& app, TMorvane& m) {
    app.SetTitle("Morvane v2.0");
    m.Form100 = &app.CreateForm<TForm100>(m.Windows);
    m.Windows.Form101 = &app.CreateForm<TForm101>();
    m.Windows.Form103 = &app.CreateForm<TForm103>();
    m.Windows.Form104 = &app.CreateForm<TForm104>();
    m.Windows.Form105 = &app.CreateForm<TForm105>();
    m.Windows.Form106 = &app.CreateForm<TForm106>();
    m.Windows.Form102 = &app.CreateForm<TForm102>();
    m.Windows.Form107 = &app.CreateForm<TForm107>();

    const TWiperProgram& wiper = m.Form100->Wiper;
    // Passes a function, not a path, because the program is placed only when the launcher shows,
    // after this has run. The capture refers to Form100's own Wiper, so it stays valid after the
    // return for as long as Form100 lives.
    const TWiperLocation placed = [&wiper] { return wiper.Path(); };
    m.Windows.Form101->WiperProgram = placed;
    m.Windows.Form102->WiperProgram = placed;
    m.Windows.Form103->WiperProgram = placed;
    m.Windows.Form104->WiperProgram = placed;
    m.Windows.Form105->WiperProgram = placed;
    m.Windows.Form106->WiperProgram = placed;
    m.Windows.Form107->WiperProgram = placed;
}

}  // namespace morvane
