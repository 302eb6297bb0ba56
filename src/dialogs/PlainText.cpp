#include "PlainText.h"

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
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + shown.toHtmlEscaped() +
           QStringLiteral("</p>");
}
