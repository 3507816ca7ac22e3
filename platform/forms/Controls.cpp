#include "platform/forms/Controls.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QUrl>

#include "platform/forms/Application.h"
#include "platform/forms/Colours.h"
#include "platform/forms/Fonts.h"

namespace morvane {

namespace {

// The title of a group box stands this far in from the box's left edge,
// with this gap on each side where the box's line stops.
constexpr int TitleIndent = 6;
constexpr int TitleGap = 2;

// The narrowest a caption is condensed to, in percent of its face's width.
constexpr int NarrowestStretch = 75;

void Place(QWidget* w, const char* name, TBounds b, int pixelHeight) {
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(b.Left, b.Top, b.Width, b.Height);
    w->setFont(CopperplateFont(pixelHeight));
}

// A caption wider than the room its control leaves for it is condensed until
// it fits, so that it shows whole at the place and size of its description
// whatever face stands in for the font.
void CondenseToFit(QWidget* w, const QString& caption, int room) {
    QFont font = w->font();
    int stretch = 100;
    while (QFontMetrics(font).size(Qt::TextShowMnemonic, caption).width() > room && stretch > NarrowestStretch)
        font.setStretch(--stretch);
    if (stretch != 100) w->setFont(font);
}

// A check box or radio button has the room beside its indicator.
void CondenseCaption(QAbstractButton* w, QStyle::SubElement contents) {
    QStyleOptionButton option;
    option.initFrom(w);
    option.text = w->text();
    CondenseToFit(w, w->text(), w->style()->subElementRect(contents, &option, w).width());
}

}  // namespace

TButton::TButton(QWidget* parent, const char* name, TBounds bounds, const QString& caption)
    : QPushButton(caption, parent) {
    Place(this, name, bounds, 13);
    setPalette(BlackTextPalette());
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { TApplication::Instance().Guard(OnClick, window()); });
}

TLabel::TLabel(QWidget* parent, const char* name, TBounds bounds, const QString& caption, int pixelHeight)
    : QLabel(caption, parent) {
    Place(this, name, bounds, pixelHeight);
    setPalette(SilverOnBlackPalette());
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    CondenseToFit(this, caption, bounds.Width);
    // A face taller than the description's height keeps its descenders: the
    // label grows downwards into the empty space beneath it.
    const int lineHeight = fontMetrics().height();
    if (lineHeight > bounds.Height) resize(bounds.Width, lineHeight);
}

void TLabel::SetWordWrap() {
    // A caption that wraps takes the lines it needs instead.
    QFont f = font();
    f.setStretch(QFont::AnyStretch);
    setFont(f);
    setWordWrap(true);
}

TEdit::TEdit(QWidget* parent, const char* name, TBounds bounds) : QLineEdit(parent) {
    Place(this, name, bounds, 13);
    setPalette(BlackTextPalette());
}

void TEdit::SetPasswordChar(QChar c) {
    setEchoMode(QLineEdit::Password);
    setStyleSheet(QStringLiteral("lineedit-password-character: %1;").arg(c.unicode()));
}

void TEdit::AcceptFiles() {
    acceptFiles_ = true;
    setAcceptDrops(true);
}

namespace {
QString DroppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) return {};
    const QUrl url = data->urls().front();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}
}  // namespace

void TEdit::dragEnterEvent(QDragEnterEvent* event) {
    if (acceptFiles_ && !DroppedFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QLineEdit::dragEnterEvent(event);
}

void TEdit::dragMoveEvent(QDragMoveEvent* event) {
    if (acceptFiles_ && !DroppedFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QLineEdit::dragMoveEvent(event);
}

void TEdit::dropEvent(QDropEvent* event) {
    const QString path = acceptFiles_ ? DroppedFile(event->mimeData()) : QString();
    if (!path.isEmpty()) {
        setText(path);
        event->acceptProposedAction();
        return;
    }
    QLineEdit::dropEvent(event);
}

TCheckBox::TCheckBox(QWidget* parent, const char* name, TBounds bounds, const QString& caption)
    : QCheckBox(caption, parent) {
    Place(this, name, bounds, 13);
    setPalette(SilverOnBlackPalette());
    CondenseCaption(this, QStyle::SE_CheckBoxContents);
}

TRadioButton::TRadioButton(QWidget* parent, const char* name, TBounds bounds, const QString& caption)
    : QRadioButton(caption, parent) {
    Place(this, name, bounds, 13);
    setPalette(SilverOnBlackPalette());
    CondenseCaption(this, QStyle::SE_RadioButtonContents);
}

TGroupBox::TGroupBox(QWidget* parent, const char* name, TBounds bounds, const QString& caption)
    : QGroupBox(caption, parent) {
    Place(this, name, bounds, 13);
    QPalette p = SilverOnBlackPalette();
    // Styles that draw the title in the text colour.
    SetColour(p, QPalette::Text, QColor(clSilver), QColor(clGray));
    setPalette(p);
    setAutoFillBackground(true);
}

// The styles draw the frame a shade darker than the window, which on black
// is no frame at all. The box is drawn here instead: a line in the text's
// colour through the middle of the title, broken where the title stands.
// The four sides are filled rectangles of one pixel inside the box: a line
// drawn on the box's edge would lie half outside it and lose a side at
// scales such as 125 %.
void TGroupBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const QRect titleRect(TitleIndent, 0, metrics.size(Qt::TextShowMnemonic, title()).width() + 2 * TitleGap,
                          metrics.height());
    const int lineTop = title().isEmpty() ? 0 : metrics.height() / 2;
    painter.setClipRegion(QRegion(rect()) - (title().isEmpty() ? QRect() : titleRect));
    const QColor line = palette().color(QPalette::WindowText);
    const int w = width();
    const int h = height();
    painter.fillRect(QRect(0, lineTop, w, 1), line);
    painter.fillRect(QRect(0, h - 1, w, 1), line);
    painter.fillRect(QRect(0, lineTop, 1, h - lineTop), line);
    painter.fillRect(QRect(w - 1, lineTop, 1, h - lineTop), line);
    painter.setClipping(false);
    style()->drawItemText(&painter, titleRect, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), title(),
                          QPalette::WindowText);
}

TSpinEdit::TSpinEdit(QWidget* parent, const char* name, TBounds bounds, int minValue, int maxValue, int value)
    : QSpinBox(parent) {
    Place(this, name, bounds, 13);
    setPalette(BlackTextPalette());
    setRange(minValue, maxValue);
    setSingleStep(1);
    setValue(value);
}

int TSpinEdit::Value() const {
    bool whole = false;
    const int v = cleanText().toInt(&whole);
    return whole ? v : minimum();
}

TProgressBar::TProgressBar(QWidget* parent, const char* name, TBounds bounds) : QProgressBar(parent) {
    setObjectName(QString::fromLatin1(name));
    setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
    setPalette(SystemPalette());
    setRange(0, 100);
    setTextVisible(false);
    setAccessibleName("Progress");
    // It holds the focus during a run, when the other controls are disabled.
    setFocusPolicy(Qt::TabFocus);
    hide();
}

}  // namespace morvane
