/*
 * Shows a text in a modal window filled edge to edge by one plain-text editor. ZobrazText builds
 * the window on the stack, sets the editor up from its arguments and blocks in exec() until the
 * window closes. Nothing is handed back, so what the user types when readOnly is false is gone
 * with the window.
 */
#include "Dialogy.h"
#include "FixedSizeDialog.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// "Courier New" where it is installed; else Liberation Mono, which has its metrics; else the
// system's fixed-pitch face.
QFont listingFont()
{
    QFont font(QStringLiteral("Courier New"), 10);
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                      QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

// Kind 0 gives both bars, 1 the horizontal and 3 the vertical; any other value, 2 included, gives
// neither. The policies are fixed on or off, so a bar does not come and go with the length of the
// text.
void setScrollBars(QPlainTextEdit& memo, std::uint8_t kind)
{
    bool horizontal = false;
    bool vertical = false;
    switch (kind) {
    case 0:
        horizontal = vertical = true;
        break;
    case 1:
        horizontal = true;
        break;
    case 3:
        vertical = true;
        break;
    default:
        break;
    }
    memo.setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    memo.setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

} // namespace

void ZobrazText(const QString& caption, const QString& text, int width, int height, bool wordWrap,
                std::uint8_t scrollBars, bool fixedFont, bool readOnly)
{
    FixedSizeDialog window(QSize(width, height), FixedSizeDialog::Placement::ScreenCentre,
                           QApplication::activeWindow());
    window.setObjectName(QStringLiteral("ZobrazText"));
    window.setWindowTitle(caption.isEmpty() ? TitulekAplikace() : caption);

    auto* memo = new QPlainTextEdit(&window);
    memo->setObjectName(QStringLiteral("Memo"));
    memo->setLineWrapMode(wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    setScrollBars(*memo, scrollBars);
    if (fixedFont)
        memo->setFont(listingFont());
    memo->setReadOnly(readOnly);
    // setReadOnly() replaces the interaction flags, so the keyboard flag has to be added after it.
    if (readOnly)
        memo->setTextInteractionFlags(memo->textInteractionFlags() | Qt::TextSelectableByKeyboard);
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    memo->setPlainText(shown);

    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memo);

    window.exec();
}
