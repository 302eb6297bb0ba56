#include "JetTableReader.h"

#include "DataError.h"
#include "FieldType.h"
#include "JetDataPage.h"
#include "JetDataPageCensus.h"
#include "JetErrors.h"
#include "JetFormat.h"
#include "JetIndexEntries.h"
#include "JetRowCracker.h"
#include "JetUsageMap.h"
#include "PageReader.h"

#include <QHash>
#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>

namespace {

constexpr std::uint32_t MaxBatchPages = 32;
constexpr std::uint32_t MaxLocatablePage = 0x00FFFFFF;
constexpr int MaxLocatableRow = 0xFF;

/// The texts of one text column met so far in a scan, by their stored bytes: a column with few
/// distinct values (a building, a room) is decoded once per value and its rows share the text.
/// A column with many gives up, as remembering would not pay. An open-addressing table of its
/// own: the lookup is made for a text column of every row, and a general hash of the bytes and
/// a map of byte arrays cost more than the decoding they save.
class StoredTexts
{
public:
    static constexpr std::size_t Limit = 4096;

    bool remembering() const { return m_remembering; }
    const Value* find(const std::uint8_t* stored, int size) const
    {
        if (m_slots.empty())
            return nullptr;
        const std::uint64_t hash = hashOf(stored, size);
        for (std::size_t at = hash & Mask;; at = (at + 1) & Mask) {
            const Slot& slot = m_slots[at];
            if (slot.entry == 0)
                return nullptr;
            const Entry& entry = m_entries[slot.entry - 1];
            if (slot.hash == std::uint32_t(hash >> 32) && entry.size == size &&
                std::memcmp(m_bytes.data() + entry.start, stored, std::size_t(size)) == 0)
                return &entry.text;
        }
    }
    void add(const std::uint8_t* stored, int size, const Value& text)
    {
        if (m_entries.size() >= Limit) {
            m_remembering = false;
            m_slots = {};
            m_entries = {};
            m_bytes = {};
            return;
        }
        if (m_slots.empty())
            m_slots.resize(Mask + 1);
        const std::uint64_t hash = hashOf(stored, size);
        std::size_t at = hash & Mask;
        while (m_slots[at].entry != 0)
            at = (at + 1) & Mask;
        m_entries.push_back(Entry{m_bytes.size(), size, text});
        m_bytes.insert(m_bytes.end(), stored, stored + size);
        m_slots[at] = Slot{std::uint32_t(hash >> 32), std::uint32_t(m_entries.size())};
    }

private:
    // Twice the entries at most: probes stay short.
    static constexpr std::size_t Mask = 2 * Limit - 1;

    struct Slot
    {
        std::uint32_t hash = 0;
        std::uint32_t entry = 0; ///< from 1; 0: free
    };
    struct Entry
    {
        std::size_t start = 0; ///< of its bytes in m_bytes
        int size = 0;
        Value text;
    };

    static std::uint64_t hashOf(const std::uint8_t* bytes, int size)
    {
        std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ std::uint64_t(size);
        int at = 0;
        for (; at + 8 <= size; at += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + at, 8);
            hash = (hash ^ word) * 0xBF58476D1CE4E5B9ull;
            hash ^= hash >> 31;
        }
        std::uint64_t tail = 0;
        std::memcpy(&tail, bytes + at, std::size_t(size - at));
        hash = (hash ^ tail) * 0x94D049BB133111EBull;
        return hash ^ (hash >> 29);
    }

    std::vector<Slot> m_slots;
    std::vector<Entry> m_entries;
    std::vector<std::uint8_t> m_bytes;
    bool m_remembering = true;
};

} // namespace

JetTableReader::JetTableReader(PageReader& pages, const JetFormat& format, const JetTextDecoder& text,
                               JetTableDef def, JetDataPageCensus* census)
    : m_pages(pages), m_format(format), m_text(text), m_def(std::move(def)),
      m_values(pages, format, text, m_def.name), m_census(census), m_cracker(format, m_def)
{
    for (int i = static_cast<int>(m_def.columns.size()) - 1; i >= 0; --i)
        m_columnByName.insert(m_def.columns[static_cast<std::size_t>(i)].name.toCaseFolded(), i);
}

int JetTableReader::columnIndex(const QString& name) const
{
    return m_columnByName.value(name.toCaseFolded(), -1);
}

template <class Visit>
void JetTableReader::walkPages(PageReader& reader, std::span<const std::uint32_t> pages, Visit&& visit) const
{
    const std::size_t pageSize = static_cast<std::size_t>(m_format.pageSize);
    std::vector<std::uint8_t> batch(MaxBatchPages * pageSize);
    std::size_t i = 0;
    while (i < pages.size()) {
        // Consecutive pages are read with one call.
        std::uint32_t run = 1;
        while (i + run < pages.size() && run < MaxBatchPages && pages[i + run] == pages[i] + run)
            ++run;
        reader.readPages(pages[i], run, batch.data());
        for (std::uint32_t k = 0; k < run; ++k)
            visit(pages[i + k], batch.data() + k * pageSize);
        i += run;
    }
}

void JetTableReader::countRows()
{
    countRows([](std::size_t, const JetRowCracker&) {});
}

template <class VisitRow> void JetTableReader::countRows(VisitRow&& visitRow)
{
    const std::optional<PageReader::Stamp> before = m_pages.stamp();
    const JetUsageMap map = JetUsageMap::read(m_pages, m_format, m_def.usageMap, m_def.name);
    std::vector<std::uint32_t> rows;
    std::vector<std::uint32_t> dataPages;
    std::size_t damaged = 0;
    std::size_t foreign = 0;
    std::size_t uncovered = 0;
    JetRowCracker cracker(m_format, m_def);
    walkPages(m_pages, map.pages, [&](std::uint32_t pageNumber, const std::uint8_t* page) {
        // Skipped as libmdb does (mdb-reader gives up on the whole table instead), and a sign of
        // damage: Jet takes a page out of the map before it gives the page to anything else.
        if (page[0] != JetDataPage::DataPageType || JetBytes::u32(page + 4) != m_def.definitionPage) {
            ++foreign;
            return;
        }
        const int count = JetDataPage::rowCount(m_format, page);
        int lowest = m_format.pageSize;
        bool any = false;
        for (int r = 0; r < count; ++r) {
            JetDataPage::RowBounds bounds;
            const bool inside = JetDataPage::rowBounds(m_format, page, r, bounds);
            if (inside)
                lowest = std::min(lowest, bounds.start);
            if (bounds.flags & JetDataPage::SkippedRowFlag)
                continue;
            const int size = bounds.end - bounds.start;
            if (!inside || r > MaxLocatableRow || pageNumber > MaxLocatablePage ||
                !cracker.open(page + bounds.start, size) || !cracker.wellFormed()) {
                ++damaged;
                continue;
            }
            rows.push_back(pageNumber << 8 | static_cast<std::uint32_t>(r));
            visitRow(rows.size() - 1, cracker);
            any = true;
        }
        // Jet keeps the free space exact: less of it than the rows leave means bytes in use that
        // no row describes, as when the page's row count was lowered.
        const int free = JetBytes::u16(page + m_format.dataFreeSpaceOffset);
        if (free < lowest - (m_format.dataRowCountOffset + 2 + 2 * count))
            ++uncovered;
        if (any)
            dataPages.push_back(pageNumber);
    });
    auto count = std::make_shared<JetTableCount>();
    count->definitionPage = m_def.definitionPage;
    count->rows = std::move(rows);
    count->dataPages = std::move(dataPages);
    count->damagedRows = damaged;
    count->pagesMissing = map.incomplete;
    count->foreignPages = foreign;
    count->uncoveredPages = uncovered;
    const std::optional<PageReader::Stamp> after = m_pages.stamp();
    if (before && after && *before == *after)
        count->stamp = before;
    m_count = std::move(count);
}

std::shared_ptr<const JetTableCount> JetTableReader::count() const
{
    return m_count && m_count->stamp ? m_count : nullptr;
}

bool JetTableReader::takeCount(std::shared_ptr<const JetTableCount> count)
{
    if (m_count || !count || !count->stamp || count->definitionPage != m_def.definitionPage)
        return false;
    if (m_pages.stamp() != count->stamp)
        return false;
    m_count = std::move(count);
    return true;
}

std::size_t JetTableReader::rowCountHint() const
{
    if (m_count)
        return m_count->rows.size();
    // A stored count may be stale or damaged: never more than the file's pages can locate.
    const std::uint64_t locatable = std::uint64_t(m_pages.pageCount()) * (MaxLocatableRow + 1);
    return static_cast<std::size_t>(std::min<std::uint64_t>(m_def.storedRowCount, locatable));
}

std::size_t JetTableReader::rowCount()
{
    if (!m_count)
        countRows();
    return m_count->rows.size();
}

TableCheck JetTableReader::check()
{
    if (m_check)
        return *m_check;
    rowCount();
    TableCheck check;
    check.table = m_def.name;
    check.storedRows = static_cast<qint64>(m_def.storedRowCount);
    check.readRows = static_cast<qint64>(m_count->rows.size());
    check.damagedRows = static_cast<qint64>(m_count->damagedRows);
    check.pagesMissing = m_count->pagesMissing;
    check.lostPages = static_cast<qint64>(m_count->foreignPages);
    bool everyRow = false;
    check.indexEntries = indexEntries(everyRow);
    // A stored count that disagrees is no loss by itself, but reason enough to look where a loss
    // that left no other trace would show, at the price of reading the whole file once. An index
    // with an entry for every row has already counted them.
    if (check.storedRows != check.readRows && !everyRow)
        check.lostPages += static_cast<qint64>(m_count->uncoveredPages + unlistedPages());
    m_check = check;
    return check;
}

std::size_t JetTableReader::unlistedPages()
{
    if (!m_census)
        return 0;
    const std::vector<std::uint32_t>& owned = m_census->pagesOf(m_def.definitionPage);
    if (owned.empty())
        return 0;
    const JetUsageMap map = JetUsageMap::read(m_pages, m_format, m_def.usageMap, m_def.name);
    std::size_t unlisted = 0;
    for (const std::uint32_t page : owned) {
        if (!std::binary_search(map.pages.begin(), map.pages.end(), page))
            ++unlisted;
    }
    return unlisted;
}

qint64 JetTableReader::indexEntries(bool& everyRow)
{
    // An index that leaves out NULL keys may hold fewer entries than rows: ask the others first.
    for (const bool allKeys : {true, false}) {
        for (const JetRealIndex& index : m_def.indexes) {
            if (((index.flags & JetRealIndex::IgnoresNulls) == 0) != allKeys)
                continue;
            try {
                if (const std::optional<std::size_t> entries =
                        JetIndexEntries::count(m_pages, m_format, index.rootPage, m_def.definitionPage)) {
                    everyRow = allKeys;
                    return static_cast<qint64>(*entries);
                }
            } catch (const DataError&) {
                // A page of the index that cannot be read witnesses nothing.
            }
        }
    }
    return -1;
}

std::uint32_t JetTableReader::rowLocator(std::size_t row)
{
    if (row >= rowCount())
        throw DataError(QStringLiteral("Tabuľka „%1“ nemá riadok číslo %2.").arg(m_def.name).arg(row + 1));
    return m_count->rows[row];
}

std::size_t JetTableReader::nextPageRow(std::size_t row)
{
    const std::size_t rows = rowCount();
    if (row >= rows)
        return rows;
    const std::vector<std::uint32_t>& locators = m_count->rows;
    const std::uint32_t page = locators[row] >> 8;
    std::size_t next = row + 1;
    while (next < rows && locators[next] >> 8 == page)
        ++next;
    return next;
}

void JetTableReader::checkColumns(std::span<const int> columns) const
{
    for (const int column : columns) {
        if (column < 0 || static_cast<std::size_t>(column) >= m_def.columns.size())
            throw DataError(QStringLiteral("Tabuľka „%1“ nemá stĺpec číslo %2.").arg(m_def.name).arg(column));
    }
}

Value JetTableReader::value(std::size_t row, int column)
{
    checkColumns(std::span<const int>(&column, 1));
    if (row >= rowCount())
        throw DataError(QStringLiteral("Tabuľka „%1“ nemá riadok číslo %2.").arg(m_def.name).arg(row + 1));
    const std::uint32_t locator = m_count->rows[row];
    if (!m_rowOpen || locator != m_openLocator)
        openRow(locator);
    JetValueSpan span;
    if (!m_cracker.span(column, span))
        JetErrors::changedWhileReading(m_def.name);
    return m_values.read(m_def.columns[static_cast<std::size_t>(column)],
                         m_openPage->data() + m_openBounds.start, span);
}

void JetTableReader::beginOutOfOrderReads()
{
    m_pages.beginOutOfOrderReads();
}

void JetTableReader::endOutOfOrderReads()
{
    // The open row's page may lie in the grown cache's memory: let it go with the cache.
    m_rowOpen = false;
    m_openPage.reset();
    m_pages.endOutOfOrderReads();
}

void JetTableReader::openRow(std::uint32_t locator)
{
    m_rowOpen = false;
    const std::uint32_t pageNumber = locator >> 8;
    if (!m_openPage || m_openPageNumber != pageNumber) {
        m_openPage.reset();
        m_openPage = m_pages.page(pageNumber);
        m_openPageNumber = pageNumber;
    }
    const std::uint8_t* data = m_openPage->data();
    const int r = static_cast<int>(locator & 0xFF);
    if (data[0] != JetDataPage::DataPageType || r >= JetDataPage::rowCount(m_format, data) ||
        !JetDataPage::rowBounds(m_format, data, r, m_openBounds) ||
        !m_cracker.open(data + m_openBounds.start, m_openBounds.end - m_openBounds.start))
        JetErrors::changedWhileReading(m_def.name);
    m_openLocator = locator;
    m_rowOpen = true;
}

namespace {

/// Decodes the scanned columns of each row handed to it and passes them on.
class RowDecoder
{
public:
    RowDecoder(std::span<const int> columns, const JetTableDef& def, const JetValueReader& values,
               const JetScanVisitor& visit)
        : m_columns(columns), m_def(def), m_reader(values), m_visit(visit), m_values(columns.size()),
          m_texts(columns.size())
    {}

    void operator()(std::size_t row, const JetRowCracker& cracker)
    {
        const std::uint8_t* data = cracker.row();
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            JetValueSpan span;
            if (!cracker.span(m_columns[i], span))
                JetErrors::changedWhileReading(m_def.name);
            const JetColumn& column = m_def.columns[static_cast<std::size_t>(m_columns[i])];
            StoredTexts& known = m_texts[i];
            if (column.type != JetType::Text || span.null || !known.remembering()) {
                m_values[i] = m_reader.read(column, data, span);
            } else if (const Value* text = known.find(data + span.start, span.size)) {
                m_values[i] = *text;
            } else {
                m_values[i] = m_reader.read(column, data, span);
                known.add(data + span.start, span.size, m_values[i]);
            }
        }
        m_visit(row, m_values);
    }

private:
    std::span<const int> m_columns;
    const JetTableDef& m_def;
    const JetValueReader& m_reader;
    const JetScanVisitor& m_visit;
    std::vector<Value> m_values;
    std::vector<StoredTexts> m_texts;
};

} // namespace

void JetTableReader::scan(std::span<const int> columns, const JetScanVisitor& visit)
{
    checkColumns(columns);
    if (!m_count) {
        // The first reading of the table finds its rows and decodes them in one pass over its pages.
        RowDecoder decode(columns, m_def, m_values, visit);
        countRows(decode);
        return;
    }
    scanPart(m_pages, 0, m_count->rows.size(), columns, visit);
}

void JetTableReader::scanPart(PageReader& reader, std::size_t first, std::size_t end,
                              std::span<const int> columns, const JetScanVisitor& visit) const
{
    const std::vector<std::uint32_t>& locators = m_count->rows;
    const std::vector<std::uint32_t>& dataPages = m_count->dataPages;
    end = std::min(end, locators.size());
    if (first >= end)
        return;
    const JetValueReader values(reader, m_format, m_text, m_def.name);
    RowDecoder decode(columns, m_def, values, visit);
    // The data pages of the rows, which lie on them in page order.
    const auto from = std::lower_bound(dataPages.begin(), dataPages.end(), locators[first] >> 8);
    const auto to = std::upper_bound(from, dataPages.end(), locators[end - 1] >> 8);
    JetRowCracker cracker(m_format, m_def);
    std::size_t next = first;
    walkPages(reader, std::span<const std::uint32_t>(from, to),
              [&](std::uint32_t pageNumber, const std::uint8_t* page) {
                  const int count = JetDataPage::rowCount(m_format, page);
                  for (; next < end && (locators[next] >> 8) == pageNumber; ++next) {
                      const int r = static_cast<int>(locators[next] & 0xFF);
                      JetDataPage::RowBounds bounds;
                      if (page[0] != JetDataPage::DataPageType || r >= count ||
                          !JetDataPage::rowBounds(m_format, page, r, bounds) ||
                          !cracker.open(page + bounds.start, bounds.end - bounds.start))
                          JetErrors::changedWhileReading(m_def.name);
                      decode(next, cracker);
                  }
              });
}

namespace {

/// One of the readings readInParts() hands out.
class TablePart final : public JetTablePart
{
public:
    TablePart(JetTableReader& table, PageReader& tablePages, std::unique_ptr<PageReader> own,
              const JetFormat& format, const JetTextDecoder& text)
        : m_table(table), m_tablePages(tablePages), m_own(std::move(own)),
          m_values(m_own ? *m_own : tablePages, format, text, table.name())
    {}
    ~TablePart() override { countReads(); }

    void countReads() override
    {
        if (m_own) {
            m_tablePages.addReadsOf(*m_own);
            m_own->resetReadCounts();
        }
    }

    void scan(std::size_t first, std::size_t end, std::span<const int> columns,
              const JetScanVisitor& visit) override
    {
        m_table.scanPart(m_own ? *m_own : m_tablePages, first, end, columns, visit);
    }

    void readRows(std::span<const std::uint32_t> rows, const JetRowVisitor& visit) override
    {
        m_table.readRowsWith(m_own ? *m_own : m_tablePages, m_values, m_run, rows, visit);
    }

private:
    JetTableReader& m_table;
    PageReader& m_tablePages;
    std::unique_ptr<PageReader> m_own;
    JetValueReader m_values;
    JetTableReader::RunPages m_run;
};

} // namespace

std::vector<std::unique_ptr<JetTablePart>> JetTableReader::readInParts(int most)
{
    // The file opened again must be the one counted, as it was.
    if (!m_count || !m_count->stamp || m_pages.stamp() != m_count->stamp || most < 2)
        return {};
    const int count = int(std::clamp(std::thread::hardware_concurrency(), 2u, unsigned(most)));
    std::vector<std::unique_ptr<JetTablePart>> parts;
    parts.push_back(std::make_unique<TablePart>(*this, m_pages, nullptr, m_format, m_text));
    for (int i = 1; i < count; ++i) {
        std::unique_ptr<PageReader> again = m_pages.openAgain();
        if (!again)
            return {};
        parts.push_back(std::make_unique<TablePart>(*this, m_pages, std::move(again), m_format, m_text));
    }
    return parts;
}
