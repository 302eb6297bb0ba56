// Damaged copies of a demo database through the real program's start-up and its first steps in
// the data browser, each in a child process under a time limit. Every run must end in a normal
// start, one of the three start-up warnings, the generic error report or the damage warning:
// never in a crash, a non-zero exit, a hang or an unknown message, and never with rows lost that
// no message told of. The file must come out of each run as it went in.

#include "ProgramRun.h"
#include "RobustTestSupport.h"

#include "DataSet.h"
#include "Database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <memory>

namespace {

constexpr int DemoRows = 90;
constexpr int DemoSeed = 7;
// Twelve kinds at 100 cases each make a sweep of 1200 runs. The case index alone selects the kind,
// so changing this number shifts which damage an index stands for.
constexpr int CasesPerKind = 100;
constexpr int ParallelRuns = 2;
// Limits both the wait for a child to start and its whole run. judge() divides it by 1000 for its
// message, so 10000 reads as 10 s.
constexpr int RunLimitMs = 10000;

/// The kinds of damage, each applied CasesPerKind times with its own random choices.
enum class Damage {
    TruncatedAtPage,
    TruncatedInsidePage,
    HeaderBytes,
    CatalogDefinitionBytes,
    CatalogDataBytes,
    TableDefinitionBytes,
    DataPageBytes,
    LongValueBytes,
    UsageMapBytes,
    ZeroedPage,
    PointerToItself,
    CountThatLies,
    // Must stay last: it sizes the whole sweep and is checked against the name table.
    Count
};

// Indexed by the value of Damage, so the order here must follow the enum. The assertion below
// compares only the lengths and would not notice two names swapped. A name must not contain a
// space followed by an opening bracket, because damagedCopies() cuts the details off there.
const char* const DamageNames[] = {
    "truncated at a page boundary",       "truncated inside a page",
    "random bytes in the header",         "random bytes in the catalog definition",
    "random bytes in the catalog's data", "random bytes in a table definition",
    "random bytes in a data page",        "random bytes in a long-value page",
    "random bytes in a usage map",        "a zeroed page",
    "a page pointer to itself",           "a count that lies",
};
static_assert(std::size(DamageNames) == static_cast<std::size_t>(Damage::Count));

struct Case
{
    // Starts as the index and the kind, and gains the chosen page, row or value in brackets, so
    // that a failure can be traced to its exact damage.
    QString name;
    QByteArray bytes;
};

class Mutator
{
public:
    Mutator(QByteArray original, FileLayout layout)
        : m_original(std::move(original)), m_layout(std::move(layout))
    {}

    /// Case number `index`: always the same damage for the same index.
    Case make(int index) const
    {
        // Cases of one kind are consecutive: index 437 gives 437 / 100 = 4, CatalogDataBytes. The
        // index must stay below CasesPerKind times Damage::Count, or the name lookup below would
        // run past its table.
        const auto damage = static_cast<Damage>(index / CasesPerKind);
        // Each case has its own generator seeded from its index, so its choices do not depend on
        // which cases ran before it or in which slot.
        QRandomGenerator random(static_cast<quint32>(20240131 + index));
        Case result{QStringLiteral("#%1 %2").arg(index).arg(QLatin1String(DamageNames[int(damage)])),
                    m_original};
        QByteArray& bytes = result.bytes;
        const int pageSize = m_layout.pageSize;
        const int pages = static_cast<int>(m_layout.pageCount);
        auto pageBase = [pageSize](std::uint32_t page) { return static_cast<qsizetype>(page) * pageSize; };
        // The list must hold at least one page, since from[0] is read even when there is nothing
        // to choose from.
        auto pick = [&random](const std::vector<std::uint32_t>& from) {
            return from[static_cast<std::size_t>(random.bounded(static_cast<int>(from.size())))];
        };
        // Writes 1 to 8 random bytes (the upper bound of bounded() is exclusive) within the first
        // `within` bytes of the page. Positions may repeat and a new byte may equal the old one,
        // so the count in the name is the number of writes, not of bytes that differ.
        auto scribble = [&](std::uint32_t page, int within) {
            const int count = random.bounded(1, 9);
            for (int i = 0; i < count; ++i)
                bytes[pageBase(page) + random.bounded(within)] = static_cast<char>(random.bounded(256));
            result.name += QStringLiteral(" (page %1, %2 bytes)").arg(page).arg(count);
        };

        switch (damage) {
        case Damage::TruncatedAtPage: {
            // Keeps between 1 and pages - 1 pages, so the first page stays and at least one is
            // lost. With 31 pages, index 45 keeps 1 + 45 % 30 = 16. Consecutive indexes step
            // through the possible lengths instead of drawing them at random.
            const int keep = 1 + index % (pages - 1);
            bytes.truncate(static_cast<qsizetype>(keep) * pageSize);
            result.name += QStringLiteral(" (%1 pages kept)").arg(keep);
            break;
        }
        case Damage::TruncatedInsidePage: {
            // The second term is never 0 and never a full page, so the cut cannot fall on a page
            // boundary and the result is always shorter than the original. With 4096-byte pages,
            // page 3 and 100 bytes give 12388.
            const qsizetype size =
                static_cast<qsizetype>(random.bounded(pages)) * pageSize + random.bounded(1, pageSize);
            bytes.truncate(size);
            result.name += QStringLiteral(" (%1 bytes kept)").arg(size);
            break;
        }
        case Damage::HeaderBytes:
            // The fields of the header lie in its first few hundred bytes.
            scribble(0, index % 2 ? 0x100 : pageSize);
            break;
        case Damage::CatalogDefinitionBytes:
            scribble(pick(m_layout.catalogDefinition), index % 2 ? 1024 : pageSize);
            break;
        case Damage::CatalogDataBytes:
            scribble(pick(m_layout.catalogData), pageSize);
            break;
        case Damage::TableDefinitionBytes:
            scribble(pick(m_layout.tableDefinitions), index % 2 ? 1024 : pageSize);
            break;
        case Damage::DataPageBytes:
            // Two remainders interact here. Multiples of 4 hit a settings page anywhere in it, the
            // other even indexes hit an appliances' data page anywhere, and odd ones hit only the
            // first 256 bytes of a data page, where its header and row offsets begin.
            scribble(pick(index % 4 == 0 ? m_layout.settingsPages : m_layout.dataPages),
                     index % 2 ? 256 : pageSize);
            break;
        case Damage::LongValueBytes:
            scribble(pick(m_layout.longValuePages), pageSize);
            break;
        case Damage::UsageMapBytes: {
            // A map reference packs the page number above an 8-bit row number: 0x0503 is row 3 of
            // page 5. Shifting a picked page by 8 therefore means its row 0. Odd indexes aim at
            // the appliances' own map.
            const std::uint32_t map = index % 2 ? m_layout.appliancesMap : pick(m_layout.mapHolders) << 8;
            int start = 0;
            int end = 0;
            // The bounds are relative to the page, hence pageBase() is added to them. Writes keep
            // to the first 16 bytes of the row, so that they hit the start of the map rather than
            // its long tail. If the row cannot be located, the whole page is the target instead.
            if (rowSpan(bytes, map >> 8, static_cast<int>(map & 0xFF), start, end)) {
                const int count = random.bounded(1, 5);
                for (int i = 0; i < count; ++i)
                    bytes[pageBase(map >> 8) + start + random.bounded(std::min(end - start, 16))] =
                        static_cast<char>(random.bounded(256));
                result.name +=
                    QStringLiteral(" (map row %1:%2, %3 bytes)").arg(map >> 8).arg(map & 0xFF).arg(count);
            } else {
                scribble(map >> 8, pageSize);
            }
            break;
        }
        case Damage::ZeroedPage: {
            const std::vector<std::uint32_t>* groups[] = {
                &m_layout.dataPages,        &m_layout.settingsPages,     &m_layout.longValuePages,
                &m_layout.tableDefinitions, &m_layout.catalogDefinition, &m_layout.catalogData,
                &m_layout.mapHolders};
            // Every tenth case may zero any page, the first one included; the rest rotate through
            // the seven groups. Index 907 has remainder 7 by 10, so it takes group 907 % 7 = 4,
            // the catalog definition.
            const std::uint32_t page = index % 10 == 0 ? static_cast<std::uint32_t>(random.bounded(pages))
                                                       : pick(*groups[index % std::size(groups)]);
            // The replacement is as long as what it replaces, so later pages keep their offsets
            // and only this page is damaged.
            bytes.replace(pageBase(page), pageSize, QByteArray(pageSize, '\0'));
            result.name += QStringLiteral(" (page %1)").arg(page);
            break;
        }
        case Damage::PointerToItself:
            pointToItself(bytes, index, random, result.name);
            break;
        case Damage::CountThatLies:
            lieAboutACount(bytes, index, random, result.name);
            break;
        case Damage::Count:
            break;
        }
        return result;
    }

private:
    // Builds references that lead back to where they stand, which would keep a reader that follows
    // them without a bound going round until the time limit ends the run. It goes on drawing from
    // the case's generator, so the result still depends on the index alone.
    void pointToItself(QByteArray& bytes, int index, QRandomGenerator& random, QString& name) const
    {
        const int pageSize = m_layout.pageSize;
        auto pick = [&random](const std::vector<std::uint32_t>& from) {
            return from[static_cast<std::size_t>(random.bounded(static_cast<int>(from.size())))];
        };
        switch (index % 5) {
        case 0: { // a definition page continued by itself
            // Only multiples of 5 get here, so the remainder by 10 is 0 or 5: index 1000 damages a
            // catalog definition page, 1005 a table definition page. The four bytes at offset 4
            // hold the number of the page that continues the definition.
            const std::uint32_t page =
                index % 10 ? pick(m_layout.tableDefinitions) : pick(m_layout.catalogDefinition);
            putU32(bytes, static_cast<qsizetype>(page) * pageSize + 4, page);
            name += QStringLiteral(" (definition page %1 continues on itself)").arg(page);
            break;
        }
        case 1: { // a usage map whose bitmap page is the page holding the map
            const std::uint32_t map = m_layout.appliancesMap;
            int start = 0;
            int end = 0;
            if (rowSpan(bytes, map >> 8, static_cast<int>(map & 0xFF), start, end)) {
                const qsizetype at = static_cast<qsizetype>(map >> 8) * pageSize + start;
                // The first byte set to 1 makes the map a list of bitmap page numbers, four bytes
                // each, from the second byte on. A 69-byte row has (69 - 1) / 4 = 17 such places,
                // and one of them gets the number of the page the map itself lies in.
                bytes[at] = 1;
                putU32(bytes, at + 1 + 4 * random.bounded(std::max(1, (end - start - 1) / 4)), map >> 8);
            }
            name += QStringLiteral(" (usage map in page %1 lists itself)").arg(map >> 8);
            break;
        }
        case 2:
        case 3: { // a long-value row continued by itself, or a memo pointing at its own row
            const std::uint32_t page = index % 5 == 2 && !m_layout.longValuePages.empty()
                                           ? pick(m_layout.longValuePages)
                                           : pick(m_layout.dataPages);
            // A data page keeps its row count in the two bytes at offset 12. For an empty page row
            // 0 is tried, and rowSpan() decides whether there is anything to write to.
            const int rows = u16At(bytes, static_cast<qsizetype>(page) * pageSize + 12);
            const int row = rows > 0 ? random.bounded(rows) : 0;
            int start = 0;
            int end = 0;
            if (rowSpan(bytes, page, row, start, end)) {
                // A long-value row has its continuation at its very start. Where a memo's pointer
                // lies in an ordinary row is not worked out; a random multiple of 4 from the row's
                // start is used, so some cases overwrite other columns. A 100-byte row offers 24
                // places, the last at offset 92.
                const int at =
                    index % 5 == 2 ? start : start + random.bounded(std::max(1, (end - start - 4) / 4)) * 4;
                putU32(bytes, static_cast<qsizetype>(page) * pageSize + at,
                       page << 8 | static_cast<std::uint32_t>(row));
            }
            name += QStringLiteral(" (row %1:%2 points at itself)").arg(page).arg(row);
            break;
        }
        default: { // a data page owned by itself, or the table's map pointing into its own definition
            // Index 1004 writes the data page's own number where its owner belongs, at offset 4.
            // Index 1009 changes the map reference at offset 55 of the definition into row 0 of
            // the definition page itself, which holds no rows.
            if (index % 10 == 4) {
                const std::uint32_t page = pick(m_layout.dataPages);
                putU32(bytes, static_cast<qsizetype>(page) * pageSize + 4, page);
                name += QStringLiteral(" (data page %1 owned by itself)").arg(page);
            } else {
                const std::uint32_t page = m_layout.appliancesDefinition;
                putU32(bytes, static_cast<qsizetype>(page) * pageSize + 55, page << 8);
                name += QStringLiteral(" (usage map of TerminyMereni is its definition page %1)").arg(page);
            }
            break;
        }
        }
    }

    // Replaces one recorded count or offset and leaves the data it describes alone, so the two
    // disagree.
    void lieAboutACount(QByteArray& bytes, int index, QRandomGenerator& random, QString& name) const
    {
        const int pageSize = m_layout.pageSize;
        auto pick = [&random](const std::vector<std::uint32_t>& from) {
            return from[static_cast<std::size_t>(random.bounded(static_cast<int>(from.size())))];
        };
        // Mostly edge values: nothing, one, one less and one more than the true number of
        // appliances (89 and 91 for 90 rows), the largest signed number and all bits set. One
        // random value covers the space between. A drawn value can happen to equal the true one,
        // and that case then changes nothing.
        const std::uint32_t values32[] = {0,
                                          1,
                                          m_layout.storedAppliances - 1,
                                          m_layout.storedAppliances + 1,
                                          0x7FFFFFFF,
                                          0xFFFFFFFF,
                                          random.generate()};
        const std::uint16_t values16[] = {
            0, 1, 255, 256, 0x7FFF, 0xFFFF, static_cast<std::uint16_t>(random.bounded(65536))};
        const std::uint32_t v32 = values32[random.bounded(static_cast<int>(std::size(values32)))];
        const std::uint16_t v16 = values16[random.bounded(static_cast<int>(std::size(values16)))];
        switch (index % 6) {
        case 0: { // rows a table definition records
            // The remainder by 12 is 0 or 6 here: index 1104 changes a catalog definition page,
            // 1110 the appliances' definition.
            const std::uint32_t page =
                index % 12 ? m_layout.appliancesDefinition : pick(m_layout.catalogDefinition);
            putU32(bytes, static_cast<qsizetype>(page) * pageSize + 16, v32);
            name += QStringLiteral(" (definition %1 records %2 rows)").arg(page).arg(v32);
            break;
        }
        case 1: { // columns, variable columns or indexes of a table definition
            // The field at 51 is four bytes wide and takes v32; the other three are two bytes wide
            // and take v16. Writing the wider value to those would spill into the field that
            // follows.
            const int offsets[] = {43, 45, 47, 51};
            const int offset = offsets[random.bounded(4)];
            const std::uint32_t page = pick(m_layout.tableDefinitions);
            if (offset == 51)
                putU32(bytes, static_cast<qsizetype>(page) * pageSize + offset, v32);
            else
                putU16(bytes, static_cast<qsizetype>(page) * pageSize + offset, v16);
            name += QStringLiteral(" (definition page %1, field at %2)").arg(page).arg(offset);
            break;
        }
        case 2: { // rows of a data page
            const std::uint32_t page = index % 4 ? pick(m_layout.dataPages) : pick(m_layout.catalogData);
            const qsizetype at = static_cast<qsizetype>(page) * pageSize + 12;
            const std::uint16_t rows = u16At(bytes, at);
            // Half of the cases claim 1 to 4 rows too many, a near miss that a plain range check
            // can let through. For a page of 12 rows claiming 13, the extra offset entry would be
            // read at 14 + 2 * 12 = 38, just past the real ones.
            const std::uint16_t lie =
                random.bounded(2) ? static_cast<std::uint16_t>(rows + random.bounded(1, 5)) : v16;
            putU16(bytes, at, lie);
            name += QStringLiteral(" (data page %1 has %2 rows, says %3)").arg(page).arg(rows).arg(lie);
            break;
        }
        case 3: { // columns a row says it has
            const std::uint32_t page = pick(m_layout.dataPages);
            const int rows = u16At(bytes, static_cast<qsizetype>(page) * pageSize + 12);
            const int row = rows > 0 ? random.bounded(rows) : 0;
            int start = 0;
            int end = 0;
            // The row begins with its two-byte column count, so the write goes to the row's first
            // bytes.
            if (rowSpan(bytes, page, row, start, end))
                putU16(bytes, static_cast<qsizetype>(page) * pageSize + start, v16);
            name += QStringLiteral(" (row %1:%2 says %3 columns)").arg(page).arg(row).arg(v16);
            break;
        }
        case 4: { // a row's variable-column count (at the end of the row)
            const std::uint32_t page = pick(m_layout.dataPages);
            const int rows = u16At(bytes, static_cast<qsizetype>(page) * pageSize + 12);
            const int row = rows > 0 ? random.bounded(rows) : 0;
            int start = 0;
            int end = 0;
            // The mask has one bit for each column, so the 3 below holds only while the demo table
            // has 17 to 24 columns. For a row ending at 4096 the count is written at 4091 and
            // 4092.
            if (rowSpan(bytes, page, row, start, end)) {
                // Null mask of the demo's 24 columns: 3 bytes; the count lies just before it.
                putU16(bytes, static_cast<qsizetype>(page) * pageSize + end - 3 - 2, v16);
            }
            name += QStringLiteral(" (row %1:%2 says %3 variable columns)").arg(page).arg(row).arg(v16);
            break;
        }
        default: { // the length a long value's row records
            const std::uint32_t page =
                m_layout.longValuePages.empty() ? pick(m_layout.dataPages) : pick(m_layout.longValuePages);
            const int rows = u16At(bytes, static_cast<qsizetype>(page) * pageSize + 12);
            const int row = rows > 0 ? random.bounded(rows) : 0;
            // What is overwritten is the row's entry in the page's offset table, two bytes for
            // each row from byte 14 on, so row 3 has its entry at 20. The bounds of a row follow
            // from these entries. With 4096-byte pages the new value is below 4096, which also
            // clears the entry's top four bits.
            putU16(bytes, static_cast<qsizetype>(page) * pageSize + 14 + 2 * row,
                   static_cast<std::uint16_t>(random.bounded(pageSize)));
            name += QStringLiteral(" (offset of row %1:%2 moved)").arg(page).arg(row);
            break;
        }
        }
    }

    QByteArray m_original;
    FileLayout m_layout;
    QMap<QString, int> m_originalRows; ///< what the undamaged file gives of both tables
};

/// What one run ended in, for the tally; empty text and a reason when it is a failure.
struct Verdict
{
    QString outcome;
    QString failure;
};

// The checks go from the process to the file to what the user saw, and the first that fails gives
// the reason. Later checks rely on earlier ones: the boxes mean something only once the run has
// reported its end.
Verdict judge(const RunReport& report, const QProcess& process, const QByteArray& errors, bool timedOut,
              bool fileUnchanged, const QMap<QString, int>& originalRows)
{
    // Must come before the exit status: a run killed at the limit also counts as a crash exit and
    // would be reported as crashed.
    if (timedOut)
        return {{}, QStringLiteral("no end within %1 s").arg(RunLimitMs / 1000)};
    if (process.exitStatus() != QProcess::NormalExit)
        return {{}, QStringLiteral("crashed")};
    if (process.exitCode() != 0)
        return {{}, QStringLiteral("exit status %1").arg(process.exitCode())};
    // The undefined behaviour sanitizer by default prints its finding and lets the program go on,
    // so the exit code can still be 0 and the error output has to be searched.
    if (errors.contains("runtime error:") || errors.contains("Sanitizer"))
        return {{}, QStringLiteral("sanitizer report")};
    if (!fileUnchanged)
        return {{}, QStringLiteral("the database file changed")};
    if (report.end.isEmpty())
        return {{}, QStringLiteral("the run did not report its end")};

    const std::vector<BoxKind> startup = report.kinds(RunPhase::Startup);
    QStringList names;
    for (const BoxKind kind : startup)
        names << kindName(kind);
    const bool fatal =
        startup.size() == 1 && (startup[0] == BoxKind::Connection || startup[0] == BoxKind::Structure);
    // Holds in both directions: a connection or structure warning must end the program, and
    // nothing else may. Going on after the first or quitting after a damage warning both fail.
    if (fatal != (report.end == QStringLiteral("quit")))
        return {{}, QStringLiteral("ended %1 after: %2").arg(report.end, names.join(QStringLiteral(", ")))};
    // At most the damage warning, then at most one error report (the overview stops at its first
    // failing query).
    const bool sound =
        fatal || startup.empty() ||
        (startup.size() == 1 && (startup[0] == BoxKind::Damage || startup[0] == BoxKind::ErrorReport)) ||
        (startup.size() == 2 && startup[0] == BoxKind::Damage && startup[1] == BoxKind::ErrorReport);
    if (!sound)
        return {{}, QStringLiteral("start-up showed: ") + names.join(QStringLiteral(", "))};
    // Once the window is up, only the damage warning and the error report are acceptable; a
    // start-up warning shown this late is a failure even though its kind is known.
    for (const RunPhase phase : {RunPhase::Browser, RunPhase::Details}) {
        for (const RunReport::Entry& entry : report.boxes) {
            if (entry.phase != phase)
                continue;
            const BoxKind kind = kindOf(entry.box);
            if (kind != BoxKind::Damage && kind != BoxKind::ErrorReport)
                return {{},
                        QStringLiteral("the browser or the details showed: %1 „%2“")
                            .arg(entry.box.title, entry.box.text)};
        }
    }
    // A run that quit read no tables, and its warning has already told the user, so the search for
    // lost rows does not apply.
    if (fatal)
        return {kindName(startup[0]), {}};
    // Fewer rows than the undamaged file, and no warning naming the table and no error report.
    for (auto it = originalRows.cbegin(); it != originalRows.cend(); ++it) {
        // A table missing from the report gives -1 and is passed over, as is one with no fewer
        // rows than before. With 90 rows originally and 72 read, 18 are lost and some message must
        // have told of it.
        const int rows = report.rowsRead.value(it.key(), -1);
        if (rows < 0 || rows >= it.value())
            continue;
        // Boxes from every phase count, not only those of the start-up. An error report covers
        // both tables, whereas a damage warning covers only a table it names.
        const bool told =
            std::any_of(report.boxes.begin(), report.boxes.end(), [&](const RunReport::Entry& e) {
                const BoxKind kind = kindOf(e.box);
                return kind == BoxKind::ErrorReport ||
                       (kind == BoxKind::Damage && e.box.text.contains(it.key()));
            });
        if (!told)
            return {{},
                    QStringLiteral("%1 rows of %2 lost, no message told of it")
                        .arg(it.value() - rows)
                        .arg(it.key())};
    }
    if (startup.empty())
        return {QStringLiteral("normal start"), {}};
    return {names.join(QStringLiteral(", then ")), {}};
}

} // namespace

class TestStartupSweep : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void undamagedFileStartsNormally();
    void damagedCopies();

private:
    // One lane of the sweep. It keeps its folder and timer throughout and holds one process at a
    // time, together with the case and fingerprint needed to judge that process when it ends.
    struct Slot
    {
        QString folder;
        std::unique_ptr<QProcess> process;
        std::unique_ptr<QTimer> limit;
        Case current;
        Fingerprint written;
        bool timedOut = false;
    };
    QTemporaryDir m_dir;
    QString m_demo;
    QByteArray m_original;
    FileLayout m_layout;
    QMap<QString, int> m_originalRows; ///< what the undamaged file gives of both tables
};

void TestStartupSweep::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_demo = m_dir.filePath(QStringLiteral("demo.mdb"));
    const QString error = writeDemo(m_demo, DemoRows, DemoSeed);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_original = readWholeFile(m_demo);
    m_layout = FileLayout::of(m_demo);
    // The damage kinds need every part of the file to be there.
    QCOMPARE(m_layout.storedAppliances, std::uint32_t(DemoRows));
    QVERIFY(m_layout.dataPages.size() >= 3);
    QVERIFY(!m_layout.settingsPages.empty());
    QVERIFY(!m_layout.longValuePages.empty());
    QVERIFY(!m_layout.tableDefinitions.empty());
    QVERIFY(!m_layout.catalogData.empty());
    Database database;
    database.open(m_demo);
    // The counts become the baseline for judge(). The keys are the table names as a run reports
    // them and as the damage warning spells them, so they must match both.
    for (const QString& table : {QStringLiteral("TerminyMereni"), QStringLiteral("IniTable")}) {
        DataSet dataSet;
        dataSet.setConnection(&database);
        dataSet.setCommandText(QStringLiteral("SELECT * FROM ") + table);
        dataSet.open();
        m_originalRows.insert(table, dataSet.recordCount());
    }
    QCOMPARE(m_originalRows.value(QStringLiteral("TerminyMereni")), DemoRows);
    QVERIFY(m_originalRows.value(QStringLiteral("IniTable")) > 0);
}

// The sweep is only worth its tally if the undamaged file gets through every step quietly.
void TestStartupSweep::undamagedFileStartsNormally()
{
    const QString folder = m_dir.filePath(QStringLiteral("undamaged"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeWholeFile(folder + QStringLiteral("/Kontrolnik.mdb"), m_original));
    QProcess process;
    // The child is this same executable; main() sees the special arguments and runs the program
    // instead of the tests.
    process.start(QCoreApplication::applicationFilePath(), programRunArguments(folder));
    QVERIFY(process.waitForFinished(30000));
    const QByteArray output = process.readAllStandardOutput();
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const RunReport report = RunReport::parse(output);
    QVERIFY2(report.boxes.empty(), output.constData());
    QCOMPARE(report.end, QStringLiteral("ready"));
    // Compares the tables as well as the counts, so a run that failed to report one of them is
    // caught here. judge() would pass over it.
    QCOMPARE(report.rowsRead, m_originalRows);
    // The maker's details opened their text window.
    QCOMPARE(report.otherWindows.size(), 1);
}

// Each slot starts its next case from the handler of the one that has just finished, until the
// indexes run out. Everything happens on one thread through the local event loop, so the counters
// and the tally need no lock.
void TestStartupSweep::damagedCopies()
{
    const Mutator mutator(m_original, m_layout);
    const int total = CasesPerKind * static_cast<int>(Damage::Count);
    QMap<QString, int> tally;
    QMap<QString, QMap<QString, int>> byDamage;
    QStringList failures;
    int next = 0;
    int running = 0;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();

    // A fixed array, because the timer handlers keep references to its elements and those must not
    // move.
    std::array<Slot, ParallelRuns> runSlots;
    // A named std::function lets the lambda call itself and be called from the finished handler.
    // It has to live until the loop has ended.
    std::function<void(Slot&)> startNext;
    startNext = [&](Slot& slot) {
        if (next >= total)
            return;
        // The index is used up before anything can fail, so a case that cannot be written or
        // started is recorded once and the slot moves on.
        slot.current = mutator.make(next++);
        const QString path = slot.folder + QStringLiteral("/Kontrolnik.mdb");
        QFile::remove(path);
        if (!writeWholeFile(path, slot.current.bytes)) {
            failures << slot.current.name + QStringLiteral(": cannot write the copy");
            startNext(slot);
            return;
        }
        ageFile(path);
        // Taken after ageFile() and before the start, so that only what the run does to the file
        // can show up as a change.
        slot.written = Fingerprint::of(path);
        slot.timedOut = false;
        slot.process = std::make_unique<QProcess>();
        QProcess* process = slot.process.get();
        QObject::connect(process, &QProcess::finished, &loop, [&, process] {
            // The slot is found by its process, since the call that had it as a parameter has
            // returned by now. The search succeeds because the slot gives up the pointer only
            // further down.
            Slot& owner = *std::find_if(runSlots.begin(), runSlots.end(),
                                        [process](const Slot& s) { return s.process.get() == process; });
            // Stopped first, so that the limit of this run cannot fire later and kill the slot's
            // next process.
            owner.limit->stop();
            const QByteArray output = process->readAllStandardOutput();
            const QByteArray errors = process->readAllStandardError();
            const bool unchanged =
                Fingerprint::of(owner.folder + QStringLiteral("/Kontrolnik.mdb")) == owner.written;
            const Verdict verdict =
                judge(RunReport::parse(output), *process, errors, owner.timedOut, unchanged, m_originalRows);
            // Reduces the case name to its kind: the first section drops the index, the second the
            // details. "#437 random bytes in the catalog's data (page 9, 3 bytes)" becomes "random
            // bytes in the catalog's data".
            const QString damage =
                owner.current.name.section(QLatin1Char(' '), 1).section(QStringLiteral(" ("), 0, 0);
            if (verdict.failure.isEmpty()) {
                ++tally[verdict.outcome];
                ++byDamage[damage][verdict.outcome];
            } else {
                failures << QStringLiteral("%1: %2\n%3%4")
                                .arg(owner.current.name, verdict.failure,
                                     QString::fromUtf8(output.right(600)),
                                     QString::fromUtf8(errors.right(1200)));
            }
            // Lowered before startNext() raises it again, so it is 0 afterwards only if this slot
            // found no more work and the other is idle too.
            --running;
            // The process is still emitting its signal and must not be destroyed here.
            // deleteLater() postpones that, and release() keeps the slot from deleting it when
            // startNext() assigns a new one.
            process->deleteLater();
            owner.process.release();
            startNext(owner);
            if (running == 0)
                loop.quit();
        });
        slot.limit->start(RunLimitMs);
        ++running;
        process->start(QCoreApplication::applicationFilePath(), programRunArguments(slot.folder));
        // A process that fails to start never emits finished, so its case is closed here: timer
        // stopped, count taken back, process deleted and the next case begun.
        if (!process->waitForStarted(RunLimitMs)) {
            failures << slot.current.name + QStringLiteral(": cannot start a run: ") + process->errorString();
            slot.limit->stop();
            --running;
            slot.process.reset();
            startNext(slot);
        }
    };

    for (std::size_t i = 0; i < runSlots.size(); ++i) {
        Slot& slot = runSlots[i];
        slot.folder = m_dir.filePath(QStringLiteral("run%1").arg(i));
        QVERIFY(QDir().mkpath(slot.folder));
        slot.limit = std::make_unique<QTimer>();
        slot.limit->setSingleShot(true);
        // Only marks the slot and kills the child. The kill leads to the finished signal, and the
        // handler there judges the run with timedOut already set.
        QObject::connect(slot.limit.get(), &QTimer::timeout, &loop, [&slot] {
            slot.timedOut = true;
            if (slot.process)
                slot.process->kill();
        });
    }
    for (Slot& slot : runSlots)
        startNext(slot);
    // If no run could be started, nothing would ever quit the loop, so it is not entered.
    if (running > 0)
        loop.exec();

    QString report = QStringLiteral("%1 damaged copies in %2 s:\n").arg(total).arg(clock.elapsed() / 1000);
    int judged = 0;
    for (auto it = tally.cbegin(); it != tally.cend(); ++it) {
        report += QStringLiteral("  %1  %2\n").arg(it.value(), 5).arg(it.key());
        judged += it.value();
    }
    report += QStringLiteral("By kind of damage:\n");
    for (auto it = byDamage.cbegin(); it != byDamage.cend(); ++it) {
        QStringList parts;
        for (auto o = it.value().cbegin(); o != it.value().cend(); ++o)
            parts << QStringLiteral("%1 %2").arg(o.value()).arg(o.key());
        report += QStringLiteral("  %1: %2\n").arg(it.key(), parts.join(QStringLiteral("; ")));
    }
    qInfo().noquote() << report;
    QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 failures, the first:\n").arg(failures.size()) +
                                            failures.mid(0, 5).join(QStringLiteral("\n---\n"))));
    // With no failures, each case must have landed in the tally exactly once; a smaller sum means
    // that some run was never judged.
    QCOMPARE(judged, total);
    // A sweep where nothing reached the user would test nothing.
    QVERIFY(tally.value(QStringLiteral("connection warning")) > 0);
    // The keys are the texts judge() returns, so a reworded outcome must be changed here too.
    QVERIFY(tally.value(QStringLiteral("normal start")) < total);
}

int main(int argc, char** argv)
{
    // Must come before the application object is created: in a child this call runs the program
    // itself and returns its exit status, while a negative result means an ordinary test run.
    const int status = runProgramIfAsked(argc, argv);
    if (status >= 0)
        return status;
    // The sweep is one long test function: more than Qt Test's watchdog allows by default on a
    // busy machine (CTest's own limit still applies).
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "1200000");
    QCoreApplication app(argc, argv);
    TestStartupSweep test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestStartupSweep.moc"
