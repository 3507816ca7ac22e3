// TOpenDialog and TSaveDialog: a title, a filter in the window
// descriptions' form ("All Philes|*.*") and the file name, which a cancelled
// dialog keeps. Names are whole paths, never cut.
#pragma once

#include <QString>

class QWidget;

namespace morvane {

class IFormServices;

class TFileDialog {
public:
    QString Title;
    QString Filter;
    QString FileName;

    // True when a file was chosen; FileName is then that file.
    bool Execute(QWidget* parent);

protected:
    enum class Kind { Open, Save };
    explicit TFileDialog(Kind kind) : kind_(kind) {}

private:
    Kind kind_;
};

class TOpenDialog final : public TFileDialog {
public:
    TOpenDialog() : TFileDialog(Kind::Open) {}
};

class TSaveDialog final : public TFileDialog {
public:
    TSaveDialog() : TFileDialog(Kind::Save) {}
};

// "Name|pattern;pattern|Name|pattern" -> Qt's "Name (pattern pattern);;...".
// "*.*" means every file name, which is "*" here (names need no dot).
QString QtFilter(const QString& filter);

}  // namespace morvane
