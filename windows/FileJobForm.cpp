/*
 * Wires the shared controls and runs a file job for the windows derived from it. Once a window has
 * made its controls and called WireControls, its Run can end in StartJob, which ties the job to
 * the checkbox, the wiper and the questions. operation_ links the parts: it moves the progress
 * bar, tells the wiper of a cancel, and is what StopOperation ends.
 */
#include "windows/FileJobForm.h"

#include <initializer_list>
#include <utility>

#include "platform/forms/Application.h"
#include "windows/FileBoxes.h"

namespace morvane {

// operation_ is declared after wiper_ and does not exist yet here; the lambda only captures this,
// and must not be called before construction ends.
TFileJobForm::TFileJobForm(TApplication& app, const char* name)
    : TForm(app, name), wiper_(Exec1, WiperProgram, [this] { return operation_.Cancelled(); }) {
    Exec1.ProcessMessages = [&app] { app.ProcessMessages(); };
    for (TFileDialog* d : std::initializer_list<TFileDialog*>{&OpenDialog1, &SaveDialog1}) d->Filter = "All Philes|*.*";
    OpenDialog1.Title = "Source Phile";
    SaveDialog1.Title = "Output Phile";
}

void TFileJobForm::WireControls() {
    NameFileBoxes(Label1, Edit1, Label2, Edit2, Label3, Edit3, Button1, Button5);
    Button1->OnClick = [this] { Button1Click(); };
    Button2->OnClick = [this] { Button2Click(); };
    Button3->OnClick = [this] { Button3Click(); };
    Button4->OnClick = [this] { Button4Click(); };
    Button5->OnClick = [this] { Button5Click(); };
    Button6->OnClick = [this] { Button6Click(); };
    OnClose = [this] { FormClose(); };
    operation_.OnProgress = [this](int percent) { ProgressBar1->setValue(percent); };
    Watch(operation_, [this](bool) { return Caption(); });
}

void TFileJobForm::Button1Click() {
    OpenDialog1.Execute(this);
    Edit2->setText(OpenDialog1.FileName);
}

void TFileJobForm::Button5Click() {
    SaveDialog1.Execute(this);
    Edit3->setText(SaveDialog1.FileName);
}

// Cancelling first keeps the wait from lasting the whole run. A derived window calls this in its
// destructor, while the members its pass uses still exist.
void TFileJobForm::StopOperation() {
    operation_.Cancel();
    operation_.WaitFinished();
}

void TFileJobForm::SetBusy(bool busy) {
    // Close stays: it asks whether to stop the run, as closing the window does.
    SetRunning(busy, ProgressBar1, {ProgressBar1, Button4});
}

void TFileJobForm::StartJob(const std::shared_ptr<TFileJob>& job, std::function<void(TFileJob&)> pass,
                            const QString& finished) {
    // Read once at the start, so a later change of the box does not affect this run.
    job->WipeSource = CheckBox1->isChecked();
    job->Wiper = &wiper_;
    job->OnProgress = [this](std::uint64_t done, std::uint64_t total) { operation_.Report(done, total); };
    job->ConfirmWipeDespiteVerdict = [this](const TVerdict& verdict) {
        return ConfirmWipeDespiteVerdict(App(), this, verdict, Suspects());
    };
    SetBusy(true);
    // The lambda shares ownership of the job, which thus outlives the caller's Run.
    operation_.Start([job, pass = std::move(pass)] { pass(*job); },
                     [this, finished](std::exception_ptr error) {
                         SetBusy(false);
                         SetCaption(finished);
                         App().HandleException(ExplainWipeOutcome(std::move(error), "The source file was not wiped: "),
                                               this);
                     });
}

}  // namespace morvane
