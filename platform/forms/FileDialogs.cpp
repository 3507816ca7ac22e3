/*
 * Runs the open and save dialogs through the application's form services, converting the filter on
 * the way and storing the name only when one was chosen.
 */
#include "platform/forms/FileDialogs.h"

#include <QStringList>

#include "platform/forms/Application.h"

namespace morvane {

QString QtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Steps through name and pattern pairs; a last name without a pattern is dropped.
    // "Text|*.txt;*.log" becomes "Text (*.txt *.log)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns)
            if (p.trimmed() == QLatin1String("*.*")) p = QStringLiteral("*");
        entries << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

// Needs a live TApplication, which supplies the services.
bool TFileDialog::Execute(QWidget* parent) {
    IFormServices& services = TApplication::Instance().Services();
    const auto chosen = kind_ == Kind::Open ? services.OpenFileName(parent, Title, QtFilter(Filter), FileName)
                                            : services.SaveFileName(parent, Title, QtFilter(Filter), FileName);
    if (!chosen) return false;
    FileName = *chosen;
    return true;
}

}  // namespace morvane
