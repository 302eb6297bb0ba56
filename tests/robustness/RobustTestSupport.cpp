/*
 * Makes demo databases, records the state of files, finds the pages of a Jet file by purpose, and
 * answers and classifies the message boxes of the program under test. FileLayout::of takes the
 * page size and table definitions from the project's reader but finds the pages by scanning the
 * raw bytes, with the same little-endian helpers that tests can use to change them. BoxRecorder
 * works from a timer, so it acts only while an event loop runs, including the loop of an open
 * modal box. What it records goes to kindOf, which compares message texts literally, so a reworded
 * message becomes Unknown.
 */
#include "RobustTestSupport.h"

#include "PocitadloPrehledu.h"

#include "JetFileReader.h"
#include "JetFormat.h"
#include "JetTableReader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <ctime>

namespace {

const QString AppTitle = QStringLiteral("Omnira - kontrolník");
constexpr std::uint8_t DataPageType = 0x01;
constexpr std::uint8_t DefinitionPageType = 0x02;
// Stands where other data pages have the number of their owner's definition page. The file holds
// the bytes 4C 56 41 4C, read here as a little-endian number.
constexpr std::uint32_t LongValueOwner = 0x4C41564C; // "LVAL"

// The whole page must lie inside the file, so page numbers from a damaged file can be tried here:
// page 3 of 4096 bytes needs a file of at least 16384.
bool isPageOfType(const QByteArray& file, std::uint32_t page, int pageSize, std::uint8_t type)
{
    const qsizetype at = static_cast<qsizetype>(page) * pageSize;
    return at + pageSize <= file.size() && static_cast<std::uint8_t>(file[at]) == type;
}

// Follows the next-page number at offset 4 until it is 0 or leads to something other than a
// definition page. The result is empty when the first page is already not one.
std::vector<std::uint32_t> definitionChain(const QByteArray& file, std::uint32_t first, int pageSize)
{
    std::vector<std::uint32_t> chain;
    for (std::uint32_t page = first; page != 0 && isPageOfType(file, page, pageSize, DefinitionPageType);
         page = u32At(file, static_cast<qsizetype>(page) * pageSize + 4)) {
        // A damaged chain that leads back into itself would otherwise never end.
        if (std::find(chain.begin(), chain.end(), page) != chain.end())
            break;
        chain.push_back(page);
    }
    return chain;
}

} // namespace

QString writeDemo(const QString& path, int rows, int seed)
{
    QProcess mdbgen;
    mdbgen.start(QStringLiteral(KONTROLNIK_BIN_DIR "/mdbgen"),
                 {QStringLiteral("--demo"), path, QStringLiteral("--rows"), QString::number(rows),
                  QStringLiteral("--seed"), QString::number(seed), QStringLiteral("--today"),
                  QStringLiteral("2024-01-31")});
    // Also false when the program could not be started; errorString() covers both cases.
    if (!mdbgen.waitForFinished(60000))
        return QStringLiteral("mdbgen did not finish: ") + mdbgen.errorString();
    if (mdbgen.exitStatus() != QProcess::NormalExit || mdbgen.exitCode() != 0)
        return QString::fromLocal8Bit(mdbgen.readAllStandardError());
    return {};
}

QByteArray readWholeFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeWholeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

Fingerprint Fingerprint::of(const QString& path)
{
    Fingerprint print;
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return print;
    print.exists = true;
    print.size = static_cast<qint64>(status.st_size);
    print.modifiedSeconds = static_cast<qint64>(status.st_mtim.tv_sec);
    // With the nanoseconds, a rewrite of the same bytes within one second can still be noticed.
    print.modifiedNanoseconds = status.st_mtim.tv_nsec;
    print.sha256 = QCryptographicHash::hash(readWholeFile(path), QCryptographicHash::Sha256).toHex();
    return print;
}

QString Fingerprint::describe() const
{
    if (!exists)
        return QStringLiteral("(no file)");
    // The nanoseconds are padded to nine digits, so 5000000 reads as .005000000 and not as
    // .5000000.
    return QStringLiteral("%1 bytes, sha256 %2, modified %3.%4")
        .arg(size)
        .arg(QString::fromLatin1(sha256.left(16)))
        .arg(modifiedSeconds)
        .arg(modifiedNanoseconds, 9, 10, QLatin1Char('0'));
}

bool ageFile(const QString& path)
{
    struct utimbuf times;
    // Three days are 259200 seconds, far enough back that a later write gives a clearly different
    // time.
    times.actime = std::time(nullptr) - 3 * 24 * 3600;
    times.modtime = times.actime;
    return ::utime(QFile::encodeName(path).constData(), &times) == 0;
}

BoxKind kindOf(const ShownBox& box)
{
    // Matches one paragraph: either a count of lost records or a table that could not be read
    // reliably. The optional ending admits the Slovak plurals, as in 1 záznam, 2 záznamy, 5
    // záznamov.
    static const QRegularExpression damage(QStringLiteral(
        "^Súbor databázy je poškodený: (z tabuľky „(TerminyMereni|IniTable)“ sa nepodarilo "
        "prečítať \\d+ záznam(y|ov)?\\. Počet záznamov podľa tabuľky: \\d+, prečítaných: \\d+\\. "
        "Zobrazené údaje nie sú úplné\\.|tabuľku „(TerminyMereni|IniTable)“ sa nepodarilo "
        "prečítať spoľahlivo\\. Počet záznamov podľa tabuľky: \\d+, prečítaných: \\d+\\. "
        "Zobrazené údaje nemusia byť úplné ani správne\\.)$"));
    if (box.icon == QMessageBox::Critical)
        return box.title == AppTitle && !box.text.isEmpty() ? BoxKind::ErrorReport : BoxKind::Unknown;
    if (box.icon != QMessageBox::Warning)
        return BoxKind::Unknown;
    if (box.title == AppTitle) {
        if (box.text == QStringLiteral("Selhalo připojení k databázi. Aplikace bude ukončena."))
            return BoxKind::Connection;
        // The path between the quotes differs from run to run, so only the text around it is
        // compared.
        if (box.text.startsWith(QStringLiteral("Nebyl nalezen soubor databáze \"")) &&
            box.text.endsWith(
                QStringLiteral("\". Databázi získáte exportem z programu Omnira.\r\nAplikace bude "
                               "ukončena.")))
            return BoxKind::MissingFile;
        return BoxKind::Unknown;
    }
    if (box.title != QStringLiteral("Upozornenie"))
        return BoxKind::Unknown;
    if (box.text == QStringLiteral("Struktura databáze je poškozena. Pravděpodobně schází některá tabulka "
                                   "databáze. Aplikace bude ukončena. Kontaktujte autora programu."))
        return BoxKind::Structure;
    // Each damaged table in a paragraph; at start-up the overview's note after them.
    QStringList parts = box.text.split(QStringLiteral("\n\n"));
    // The note is dropped only after another paragraph; standing alone it stays and has to pass
    // the damage pattern itself.
    if (parts.size() > 1 && parts.last() == PocitadloPrehledu::PoznamkaKPoskodeniu())
        parts.removeLast();
    // Splitting an empty text still gives one empty part, which does not match, so an empty
    // warning is Unknown.
    const bool allDamage = std::all_of(parts.begin(), parts.end(),
                                       [](const QString& part) { return damage.match(part).hasMatch(); });
    return allDamage ? BoxKind::Damage : BoxKind::Unknown;
}

QString kindName(BoxKind kind)
{
    switch (kind) {
    case BoxKind::MissingFile:
        return QStringLiteral("missing-file warning");
    case BoxKind::Connection:
        return QStringLiteral("connection warning");
    case BoxKind::Structure:
        return QStringLiteral("structure warning");
    case BoxKind::Damage:
        return QStringLiteral("damage warning");
    case BoxKind::ErrorReport:
        return QStringLiteral("error report");
    case BoxKind::Unknown:
        break;
    }
    return QStringLiteral("unknown message");
}

BoxRecorder::BoxRecorder()
{
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // Runs while the box is still open and not yet recorded, so a test can act at the
            // moment the program is waiting.
            if (onBox)
                onBox();
            // Copied before the click, because the box may be gone once it has been answered.
            boxes.push_back({box->icon(), box->windowTitle(), box->text()});
            if (QAbstractButton* button = box->defaultButton())
                button->click();
            else
                box->done(0);
            // One window for each tick; a window underneath gets its turn on a later one.
            return;
        }
        otherWindows << QString::fromLatin1(modal->metaObject()->className());
        modal->close();
    });
    m_timer.start();
}

std::vector<BoxKind> BoxRecorder::kinds() const
{
    std::vector<BoxKind> result;
    for (const ShownBox& box : boxes)
        result.push_back(kindOf(box));
    return result;
}

FileLayout FileLayout::of(const QString& path)
{
    FileLayout layout;
    const QByteArray file = readWholeFile(path);
    JetFileReader reader(path);
    layout.pageSize = reader.header().format->pageSize;
    // A partial page at the end is not counted: 41060 bytes in pages of 4096 make 10.
    layout.pageCount = static_cast<std::uint32_t>(file.size() / layout.pageSize);
    layout.catalogDefinition = definitionChain(file, 2, layout.pageSize);

    // Definition pages of the tables found, in the order of the loop. The page scan below assigns
    // data pages by position here: the first to dataPages, the second to settingsPages.
    std::vector<std::uint32_t> owners;
    for (const char* name : {"TerminyMereni", "IniTable"}) {
        JetTableReader* table = reader.anyTable(QString::fromLatin1(name));
        if (!table)
            continue;
        const JetTableDef& def = table->definition();
        const std::vector<std::uint32_t> chain = definitionChain(file, def.definitionPage, layout.pageSize);
        layout.tableDefinitions.insert(layout.tableDefinitions.end(), chain.begin(), chain.end());
        // The low byte is the row on the page and the rest is the page number: 0x0501 means page
        // 5, row 1.
        layout.mapHolders.push_back(def.usageMap >> 8);
        owners.push_back(def.definitionPage);
        if (owners.size() == 1) {
            layout.appliancesDefinition = def.definitionPage;
            layout.appliancesMap = def.usageMap;
            layout.storedAppliances = def.storedRowCount;
        }
    }
    for (std::uint32_t page = 0; page < layout.pageCount; ++page) {
        if (!isPageOfType(file, page, layout.pageSize, DataPageType))
            continue;
        // Goes by what each page says of its owner, not by the usage maps. Pages of other tables
        // are left out of the lists.
        const std::uint32_t owner = u32At(file, static_cast<qsizetype>(page) * layout.pageSize + 4);
        if (owner == LongValueOwner)
            layout.longValuePages.push_back(page);
        else if (owner == 2)
            layout.catalogData.push_back(page);
        else if (!owners.empty() && owner == owners[0])
            layout.dataPages.push_back(page);
        else if (owners.size() > 1 && owner == owners[1])
            layout.settingsPages.push_back(page);
    }
    // Both maps may lie on one page, and unique() removes only neighbouring duplicates, so the
    // list is sorted first.
    std::sort(layout.mapHolders.begin(), layout.mapHolders.end());
    layout.mapHolders.erase(std::unique(layout.mapHolders.begin(), layout.mapHolders.end()),
                            layout.mapHolders.end());
    return layout;
}

std::uint16_t u16At(const QByteArray& bytes, qsizetype offset)
{
    // Each byte is made unsigned first; a signed char of 0x80 or more would fill the upper bits
    // with ones. The caller must make sure that both bytes exist.
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[offset]) |
                                      static_cast<std::uint8_t>(bytes[offset + 1]) << 8);
}

std::uint32_t u32At(const QByteArray& bytes, qsizetype offset)
{
    return static_cast<std::uint32_t>(u16At(bytes, offset)) |
           static_cast<std::uint32_t>(u16At(bytes, offset + 2)) << 16;
}

void putU16(QByteArray& bytes, qsizetype offset, std::uint16_t value)
{
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>(value >> 8);
}

void putU32(QByteArray& bytes, qsizetype offset, std::uint32_t value)
{
    // Low half first, as u32At reads it: 0x12345678 puts 0x5678 at the offset and 0x1234 two bytes
    // on.
    putU16(bytes, offset, static_cast<std::uint16_t>(value & 0xFFFF));
    putU16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

bool rowSpan(const QByteArray& file, std::uint32_t page, int row, int& start, int& end)
{
    constexpr int PageSize = 4096;
    constexpr int RowCountOffset = 12;
    const qsizetype base = static_cast<qsizetype>(page) * PageSize;
    // For a row that does not exist, start and end are left untouched.
    if (base + PageSize > file.size() || row < 0 || row >= u16At(file, base + RowCountOffset))
        return false;
    // Rows fill the page from its end downwards, so a row ends where the one before it starts.
    // With the entries 4000 and 3900, row 0 spans 4000 to 4096 and row 1 spans 3900 to 4000. The
    // mask drops the three top bits, which are not part of the offset.
    start = u16At(file, base + RowCountOffset + 2 + 2 * row) & 0x1FFF;
    end = row == 0 ? PageSize : (u16At(file, base + RowCountOffset + 2 * row) & 0x1FFF);
    // Rejects empty rows and damaged offsets that run backwards or past the page.
    return start < end && end <= PageSize;
}
