/*
 * Carries a chosen path from the edit box to the wiper program. Browsing fills the box; wiping
 * turns its text into a path and starts operation_, whose task runs WipeThrough and polls
 * Cancelled() for a stop. The completion handler then enables the button again and reports the
 * outcome.
 */
#include "windows/FileWiperWindow.h"

#include <utility>

#include "platform/forms/Application.h"
#include "platform/forms/Text.h"
#include "platform/rtl/Exceptions.h"

namespace morvane {

TForm107::TForm107(TApplication& app) : TForm(app, "Form107") {
    SetBounds(188, 250, 364, 126);
    SetCaption("File Wiper");
    QWidget* c = Client();
    Label1 = new TLabel(c, "Label1", {15, 15, 36, 14}, "Phile");
    Edit1 = new TEdit(c, "Edit1", {55, 15, 196, 24});
    Edit1->AcceptFiles();
    Button1 = new TButton(c, "Button1", {260, 10, 89, 33}, "Browse...");
    Button2 = new TButton(c, "Button2", {65, 55, 89, 33}, "Wipe!");
    Button3 = new TButton(c, "Button3", {200, 55, 89, 33}, "Close");
    SetTabOrder({Edit1, Button1, Button2, Button3});
    // What a screen reader calls the box and the Browse button.
    Label1->setBuddy(Edit1);
    Button1->setAccessibleName("Browse for the file to wipe");

    Button1->OnClick = [this] { Button1Click(); };
    Button2->OnClick = [this] { Button2Click(); };
    Button3->OnClick = [this] { Button3Click(); };
    OnClose = [this] { FormClose(); };
    // WipeThrough swaps this pump for its own stop check while it waits and puts it back
    // afterwards, so a wipe does not pump messages from its own thread.
    Exec1.ProcessMessages = [&app] { app.ProcessMessages(); };
    Watch(operation_, [](bool failed) { return failed ? QString() : QStringLiteral("The file was wiped"); });
    OpenDialog1.Title = "Phile To Wipe";
    OpenDialog1.Filter = "All Philes|*.*";
}

void TForm107::Button1Click() {
    OpenDialog1.Execute(this);
    Edit1->setText(OpenDialog1.FileName);
}

void TForm107::Button2Click() {
    if (operation_.Running()) return;  // one wipe at a time through Exec1
    // An empty box names no file: the wiper would only refuse its parameter.
    if (Edit1->text().isEmpty()) throw Exception("The file was not wiped: no file chosen");
    // Captured by value below: neither typing in the box nor FormClose clearing it changes which
    // file is wiped.
    const std::string path = PathBytes(Edit1->text());
    Button2->setEnabled(false);
    operation_.Start(
        [this, path] { WipeThrough(Exec1, WiperProgram, path, [this] { return operation_.Cancelled(); }); },
        [this](std::exception_ptr error) {
            Button2->setEnabled(true);
            // Exit status 2 without error text reads "The file was not wiped: the wiper ended with
            // exit status 2"; a null error stays null.
            App().HandleException(ExplainWipeOutcome(std::move(error), "The file was not wiped: "), this);
        });
}

}  // namespace morvane
