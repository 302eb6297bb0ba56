#include "ExportCommand.h"

#include "Clock.h"
#include "DataSet.h"
#include "Database.h"
#include "Dialogy.h"
#include "Export1.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <QVariant>

namespace ExportCommand {

namespace {

// Kept on the dialog itself: it lives as long as the main window, and so does the choice.
constexpr char RememberedTypeProperty[] = "kontrolnikExportType";

QStringList nameFilters()
{
    QStringList filters;
    for (const TTyp& typ : Typy())
        filters.append(nameFilter(typ));
    return filters;
}

bool equalsIgnoringAsciiCase(QStringView text, QStringView lowerCase)
{
    if (text.size() != lowerCase.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
        if (c != lowerCase[i].unicode())
            return false;
    }
    return true;
}

/// Shows the dialog until the user cancels or names a file in an existing folder; the chosen
/// file name, or an empty text after cancelling.
QString chooseFile(QFileDialog& dialog)
{
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return {};
        const QStringList files = dialog.selectedFiles();
        if (files.isEmpty())
            return {};
        const QString folder = QFileInfo(files.first()).absolutePath();
        if (QFileInfo(folder).isDir())
            return files.first();
        // Qt's own dialog takes a typed path into a folder that does not exist; the choice must
        // name an existing folder, so the user is told and gets the dialog back.
        ZobrazVarovani(dialog.windowTitle(),
                       QStringLiteral("Priečinok „%1“ neexistuje.\r\nSkontrolujte cestu a skúste to znova.")
                           .arg(QDir::toNativeSeparators(folder)));
    }
}

} // namespace

const std::array<TTyp, 4>& Typy()
{
    static const std::array<TTyp, 4> typy = {{
        {QStringLiteral("Dokument XML"), QStringLiteral(".xml")},
        {QStringLiteral("Database CSV"), QStringLiteral(".csv")},
        {QStringLiteral("Kalendár iCalendar"), QStringLiteral(".ics")},
        {QStringLiteral("Zošit Excel"), QStringLiteral(".xlsx")},
    }};
    return typy;
}

QString uidScope(const DataSet& dataSet)
{
    const Database* database = dataSet.connection();
    const QString file = database ? QFileInfo(database->path()).canonicalFilePath() : QString();
    return QString::fromLatin1(
        QCryptographicHash::hash(file.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
}

QString nameFilter(const TTyp& typ)
{
    return typ.Popis + QStringLiteral(" (*") + typ.Pripona + QLatin1Char(')');
}

int rememberedType(const QFileDialog& dialog)
{
    const int type = dialog.property(RememberedTypeProperty).toInt();
    return type >= 1 && type <= int(Typy().size()) ? type : 1;
}

QString fixExtension(const QString& fileName, const QString& pripona)
{
    const qsizetype folderEnd = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= folderEnd)
        return fileName + pripona;
    if (equalsIgnoringAsciiCase(QStringView(fileName).mid(dot), pripona))
        return fileName;
    return fileName.left(dot) + pripona;
}

QString run(QFileDialog& dialog, DataSet& dataSet, const QString& defaultFileName)
{
    if (!dataSet.isOpen()) {
        ZobrazInfo(QStringLiteral("Databáza nie je aktívna ..."));
        return {};
    }
    if (dataSet.recordCount() < 1) {
        ZobrazInfo(QStringLiteral("Databáza neobsahuje žiadny záznam ..."));
        return {};
    }

    const QStringList filters = nameFilters();
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // The command asks itself, about the name after its extension is fixed.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QString());
    dialog.setSizeGripEnabled(true);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.at(rememberedType(dialog) - 1));
    dialog.selectFile(defaultFileName);

    const QString chosen = chooseFile(dialog);
    if (chosen.isEmpty())
        return {};
    const int type = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (type < 1)
        return {};
    dialog.setProperty(RememberedTypeProperty, type);

    const QString fileName = fixExtension(chosen, Typy()[type - 1].Pripona);
    if (QFileInfo::exists(fileName) &&
        PolozDotaz(QStringLiteral("Varovanie"),
                   QStringLiteral("Súbor s týmto menom na určenej ceste už existuje. Chcete súbor prepísať?"),
                   2) == Odpoved::Ne)
        return {};

    const qint64 writingSince = Clock::steadyMSecs();
    switch (type) {
    case TypXml:
        if (!ExportDoXML(dataSet, fileName, QStringLiteral("data"), nullptr))
            return {};
        break;
    case TypCsv:
        ExportDoCSV(dataSet, true, false, '|', fileName);
        break;
    case TypIcs:
        ExportDoICS(dataSet, fileName, Clock::currentDateTimeUtc(), uidScope(dataSet));
        break;
    case TypXlsx:
        ExportDoXLSX(dataSet, fileName);
        break;
    default:
        return {};
    }
    // A long export may have been left to run while the user turned to something else: it says
    // when it is done and where the file went.
    if (Clock::steadyMSecs() - writingSince >= confirmationThreshold())
        ZobrazInfo(QStringLiteral("Export je hotový, súbor je uložený ako „%1“.")
                       .arg(QDir::toNativeSeparators(fileName)));
    return fileName;
}

std::int64_t& confirmationThreshold()
{
    static std::int64_t milliseconds = 3000;
    return milliseconds;
}

} // namespace ExportCommand
