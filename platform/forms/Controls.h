// The standard controls, each carrying the name, place, caption, font and
// colours of its window description. Click handlers run through the
// application's guard, so an exception ends at the handler.
#pragma once

#include <functional>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QString>

namespace morvane {

// Place and size in pixels, relative to the client area.
struct TBounds {
    int Left;
    int Top;
    int Width;
    int Height;
};

class TButton final : public QPushButton {
public:
    // "&" in the caption marks the Alt accelerator.
    TButton(QWidget* parent, const char* name, TBounds bounds, const QString& caption);
    std::function<void()> OnClick;
};

class TLabel final : public QLabel {
public:
    TLabel(QWidget* parent, const char* name, TBounds bounds, const QString& caption, int pixelHeight = 13);
    // Breaks the caption into lines at the label's width.
    void SetWordWrap();
};

class TEdit final : public QLineEdit {
public:
    TEdit(QWidget* parent, const char* name, TBounds bounds);
    // Shows every character as `c`.
    void SetPasswordChar(QChar c);
    // A file dropped on the box fills it with the file's path.
    void AcceptFiles();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool acceptFiles_ = false;
};

class TCheckBox final : public QCheckBox {
public:
    TCheckBox(QWidget* parent, const char* name, TBounds bounds, const QString& caption);
};

class TRadioButton final : public QRadioButton {
public:
    TRadioButton(QWidget* parent, const char* name, TBounds bounds, const QString& caption);
};

class TGroupBox final : public QGroupBox {
public:
    TGroupBox(QWidget* parent, const char* name, TBounds bounds, const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The spin edit: whole numbers from MinValue to MaxValue; Value is read from
// the text, and text that is no whole number counts as MinValue.
class TSpinEdit final : public QSpinBox {
public:
    TSpinEdit(QWidget* parent, const char* name, TBounds bounds, int minValue, int maxValue, int value);
    int Value() const;
};

// How far a long operation is; hidden while the window is idle.
class TProgressBar final : public QProgressBar {
public:
    TProgressBar(QWidget* parent, const char* name, TBounds bounds);
};

}  // namespace morvane
