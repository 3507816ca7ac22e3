/*
 * Shows modal Qt boxes and file dialogs and turns their results into plain values, with nullopt
 * for a cancelled entry or file choice. Each box runs a nested event loop, so other code of the
 * window layer can run while one is open. Confirm lists its box in questions_ for that time, which
 * lets CloseQuestion find it and end it from inside the loop.
 */
#include "platform/forms/Services.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace morvane {

void TQtServices::ShowError(QWidget* parent, const QString& caption, const QString& message) {
    QMessageBox box(QMessageBox::Critical, caption, message, QMessageBox::Ok, parent);
    box.exec();
}

std::optional<QString> TQtServices::InputBox(QWidget* parent, const QString& caption, const QString& prompt,
                                             const QString& defaultValue, bool masked) {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultValue);
    dialog.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    // An accepted empty line is still returned as an empty string; only a dismissed dialog gives
    // nullopt.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    QString entry = dialog.textValue();
    if (!masked) return entry;
    // A masked entry is a secret: the dialog lets go of its copy, so that the
    // caller holds the only one and can wipe it.
    dialog.setTextValue(QString());
    return entry;
}

bool TQtServices::Confirm(QWidget* parent, const QString& caption, const QString& question) {
    QMessageBox box(QMessageBox::Question, caption, question, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    // Entered before exec, because CloseQuestion can only be called for this box while exec is
    // running.
    questions_.emplace_back(parent, &box);
    const int answer = box.exec();
    // The box lives on this stack frame, so its entry must go before the return or CloseQuestion
    // would reach a destroyed dialog.
    std::erase(questions_, std::pair<QWidget*, QDialog*>(parent, &box));
    return answer == QMessageBox::Yes;
}

void TQtServices::CloseQuestion(QWidget* parent) {
    // Searched from the end: if a window has two questions open, the one asked last is closed and
    // the earlier one stays.
    const auto open = std::find_if(questions_.rbegin(), questions_.rend(),
                                   [parent](const auto& question) { return question.first == parent; });
    // This only makes exec return No; the entry is left for Confirm to erase once its loop has
    // unwound.
    if (open != questions_.rend()) open->second->done(QMessageBox::No);
}

std::optional<QString> TQtServices::OpenFileName(QWidget* parent, const QString& title, const QString& filter,
                                                 const QString& fileName) {
    const QString chosen = QFileDialog::getOpenFileName(parent, title, fileName, filter);
    // Qt returns a null string when the dialog is cancelled.
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
}

std::optional<QString> TQtServices::SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                                 const QString& fileName) {
    // The save dialog does not ask before an existing file is chosen: choosing it is the request.
    const QString chosen =
        QFileDialog::getSaveFileName(parent, title, fileName, filter, nullptr, QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen;
}

}  // namespace morvane
