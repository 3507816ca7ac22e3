#include "platform/forms/Services.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace morvane {

void TQtServices::ShowError(const QString& caption, const QString& message) {
    QMessageBox box(QMessageBox::Critical, caption, message, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

std::optional<QString> TQtServices::InputBox(const QString& caption, const QString& prompt, const QString& defaultValue,
                                             bool masked) {
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultValue);
    dialog.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    QString entry = dialog.textValue();
    if (!masked) return entry;
    // A masked entry is a secret: the dialog lets go of its copy, so that the
    // caller holds the only one and can wipe it.
    dialog.setTextValue(QString());
    return entry;
}

bool TQtServices::Confirm(const QString& caption, const QString& question) {
    return QMessageBox::question(QApplication::activeWindow(), caption, question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> TQtServices::OpenFileName(QWidget* parent, const QString& title, const QString& filter,
                                                 const QString& fileName) {
    const QString chosen = QFileDialog::getOpenFileName(parent, title, fileName, filter);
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
