#include "Dialogy.h"

#include <BuildSettings.h>

#include <QDesktopServices>
#include <QDir>

#include <utility>

namespace {

OtviracDokumentu& opener()
{
    static OtviracDokumentu current;
    return current;
}

} // namespace

OtviracDokumentu NastavOtviracDokumentu(OtviracDokumentu newOpener)
{
    return std::exchange(opener(), std::move(newOpener));
}

bool OtevriDokument(const QString& document, const QString& parameters)
{
    // The desktop's opener has no parameters argument and no caller passes any.
    Q_UNUSED(parameters);
    if (document.isEmpty())
        return false;
    // A path that exists locally is a file even when it looks like a host name.
    const QUrl url = QUrl::fromUserInput(document, QDir::currentPath());
    if (!url.isValid())
        return false;
    return opener() ? opener()(url) : QDesktopServices::openUrl(url);
}

QString VerzeProgramu()
{
    return QStringLiteral("%1.%2").arg(BuildSettings::VersionMajor).arg(BuildSettings::VersionMinor);
}

QString OpakujZnak(QChar character, int count)
{
    return count > 0 ? QString(count, character) : QString();
}

QString ZarovnejText(const QString& text, int width, std::uint8_t alignment)
{
    if (width < text.size())
        return width > 0 ? text.left(width) : QString();
    const int pad = width - int(text.size());
    switch (alignment) {
    case 1:
        return OpakujZnak(QLatin1Char(' '), pad / 2) + text + OpakujZnak(QLatin1Char(' '), pad - pad / 2);
    case 2:
        return OpakujZnak(QLatin1Char(' '), pad) + text;
    default:
        return text + OpakujZnak(QLatin1Char(' '), pad);
    }
}

QString DatumSQL(const QDate& date)
{
    if (!date.isValid())
        return QStringLiteral("##");
    // Digits and hyphens fixed, whatever the user's date format says.
    return QLatin1Char('#') +
           QStringLiteral("%1-%2-%3")
               .arg(date.year(), 4, 10, QLatin1Char('0'))
               .arg(date.month(), 2, 10, QLatin1Char('0'))
               .arg(date.day(), 2, 10, QLatin1Char('0')) +
           QLatin1Char('#');
}

QString DatumSQL(const QDateTime& dateTime)
{
    return DatumSQL(dateTime.date());
}
