#include "Dialogy.h"

#include <BuildSettings.h>

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>

#include <utility>

namespace {

OtviracDokumentu& opener()
{
    static OtviracDokumentu current;
    return current;
}

/// Said when the desktop could not open an address: the address, to be opened by hand, is also
/// put on the clipboard.
void nepodariloSa(const QUrl& url)
{
    const QString adresa = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
    if (QClipboard* schranka = QGuiApplication::clipboard())
        schranka->setText(adresa);
    ZobrazVarovani(QString(),
                   QStringLiteral("Adresu sa nepodarilo otvoriť: nedal sa spustiť webový prehliadač ani "
                                  "iný program, ktorý ju otvára.\r\nOtvorte ju, prosím, ručne:\r\n\r\n") +
                       adresa + QStringLiteral("\r\n\r\nAdresa je skopírovaná do schránky."));
}

/// The desktop's opener, xdg-open (what Qt itself starts), run so that its failure is seen: it
/// ends with a non-zero status when no browser or other handler could be started. Qt's own way
/// is the fallback where xdg-open is missing.
bool otevriNaPlose(const QUrl& url)
{
    auto* proces = new QProcess;
    proces->setProgram(QStringLiteral("xdg-open"));
    proces->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    proces->setStandardInputFile(QProcess::nullDevice());
    proces->setStandardOutputFile(QProcess::nullDevice());
    proces->setStandardErrorFile(QProcess::nullDevice());
    // Without a parent and deleted only once it has ended: a QProcess destroyed while running
    // kills its process, and xdg-open may be the browser itself until the browser is closed.
    QObject::connect(proces, &QProcess::finished, proces,
                     [proces, url](int status, QProcess::ExitStatus konec) {
                         proces->deleteLater();
                         if (konec != QProcess::NormalExit || status != 0)
                             nepodariloSa(url);
                     });
    proces->start();
    if (proces->waitForStarted())
        return true;
    delete proces;
    if (QDesktopServices::openUrl(url))
        return true;
    nepodariloSa(url);
    return false;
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
    return opener() ? opener()(url) : otevriNaPlose(url);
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
