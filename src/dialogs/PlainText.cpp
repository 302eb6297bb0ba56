#include "PlainText.h"

namespace {

// Qt wraps a rich-text tooltip to a narrow column; a long value gets a table of a set width, so
// that its lines have a readable length.
constexpr qsizetype WrapAfter = 80;
constexpr int WrapWidth = 420;

} // namespace

QString plainToolTip(const QString& text, qsizetype maxChars)
{
    if (text.isEmpty())
        return {};
    QString shown = text;
    if (shown.size() > maxChars) {
        qsizetype cut = maxChars;
        if (cut > 0 && shown.at(cut - 1).isHighSurrogate())
            --cut;
        shown = shown.left(cut) + QChar(0x2026);
    }
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (shown.size() <= WrapAfter && !shown.contains(QLatin1Char('\n')))
        return QStringLiteral("<p style=\"white-space:pre\">") + shown.toHtmlEscaped() +
               QStringLiteral("</p>");
    return QStringLiteral("<table width=\"%1\"><tr><td style=\"white-space:pre-wrap\">").arg(WrapWidth) +
           shown.toHtmlEscaped() + QStringLiteral("</td></tr></table>");
}
