#pragma once

#include "JetDataPage.h"
#include "JetFile.h"
#include "JetRowCracker.h"
#include "JetTableDef.h"
#include "JetValueReader.h"
#include "PageReader.h"

#include <QHash>

#include <cstdint>
#include <optional>
#include <vector>

class JetDataPageCensus;
class JetTextDecoder;
struct JetFormat;

/// What the count of a table found, and the state of the file it was made on; never changed once
/// made, and so shared by the connections to the file that take it over.
struct JetTableCount
{
    std::uint32_t definitionPage = 0;
    std::optional<PageReader::Stamp> stamp; ///< the file throughout the count; empty: unknown
    std::vector<std::uint32_t> rows;        ///< locators in storage order
    std::vector<std::uint32_t> dataPages;   ///< pages holding at least one row, ascending
    std::size_t damagedRows = 0;
    bool pagesMissing = false;
    std::size_t foreignPages = 0;   ///< listed in the usage map but not this table's data pages
    std::size_t uncoveredPages = 0; ///< the page's free space is less than its rows leave
};

struct JetTableCounts
{
    std::vector<std::shared_ptr<const JetTableCount>> tables;
};

/// A stored table read straight from its pages.
///
/// The first count walks the data pages the usage map lists (reading them in batches, skipping
/// pages that are not this table's data pages, rows that Jet marked as deleted or moved, and rows
/// whose structure is damaged, and noting each of those that tells of lost rows) and keeps one
/// 32-bit locator (page << 8 | row) per row found.
/// Later reads go straight to the row through its locator; the last row read stays open, so the
/// columns of one row, and the rows of one page, are read without finding them again.
class JetTableReader : public JetTable
{
public:
    /// `census` (may be null) tells which pages in use the table owns, for check().
    JetTableReader(PageReader& pages, const JetFormat& format, const JetTextDecoder& text, JetTableDef def,
                   JetDataPageCensus* census);

    const QString& name() const override { return m_def.name; }
    const std::vector<JetColumn>& columns() const override { return m_def.columns; }
    int columnIndex(const QString& name) const override;

    std::size_t rowCount() override;
    std::size_t rowCountHint() const override;
    std::size_t storedRowCount() const override { return m_def.storedRowCount; }

    Value value(std::size_t row, int column) override;
    void scan(std::span<const int> columns, const JetScanVisitor& visit) override;
    std::vector<std::unique_ptr<JetTablePart>> readInParts(int most) override;
    std::size_t nextPageRow(std::size_t row) override;
    /// The pages a reading of rows has read at once, kept for the reading that goes on from them.
    struct RunPages
    {
        std::vector<std::uint8_t> bytes;
        std::uint32_t first = 0; ///< the first of them
        std::uint32_t count = 0; ///< how many of them are there
    };
    /// readRows(rows, visit) of the counted rows, their pages read with `reader` (this table's
    /// file, or the file opened again for another thread) into `run`, long values with `values`.
    void readRowsWith(PageReader& reader, const JetValueReader& values, RunPages& run,
                      std::span<const std::uint32_t> rows, const JetRowVisitor& visit) const;
    /// scan() of the counted rows from `first` up to `end`, their pages read with `reader`
    /// (this table's file, or the file opened again for another thread).
    void scanPart(PageReader& reader, std::size_t first, std::size_t end, std::span<const int> columns,
                  const JetScanVisitor& visit) const;
    void readRows(std::size_t first, std::size_t end, const JetRowVisitor& visit) override;
    void readRows(std::span<const std::uint32_t> rows, const JetRowVisitor& visit) override;
    void beginOutOfOrderReads() override;
    void endOutOfOrderReads() override;

    const JetTableDef& definition() const { return m_def; }
    /// What the count found, for another connection to the same file: when the table is
    /// counted and the file did not change while it was.
    std::shared_ptr<const JetTableCount> count() const;
    /// Takes over the count of this table that another connection made; false (the table left
    /// as it is) when it is counted already or the file is not as it was when the count was made.
    bool takeCount(std::shared_ptr<const JetTableCount> count);
    /// Where row `row` is stored: page << 8 | its slot in the page (counts the rows first).
    std::uint32_t rowLocator(std::size_t row);
    TableCheck check() override;

private:
    /// Reads the pages with `reader`, consecutive ones at once, and hands each to visit(number, bytes).
    template <class Visit>
    void walkPages(PageReader& reader, std::span<const std::uint32_t> pages, Visit&& visit) const;
    void countRows();
    /// Counts the rows and hands each sound row to visitRow(row, cracker), the cracker open on it.
    template <class VisitRow> void countRows(VisitRow&& visitRow);
    void checkColumns(std::span<const int> columns) const;
    std::size_t unlistedPages();
    /// Entries of the first index that can be counted, those with an entry for every row first
    /// (`everyRow` then true); -1 when none can.
    qint64 indexEntries(bool& everyRow);
    void openRow(std::uint32_t locator);
    /// Reads `count` rows, the i-th being table row rowAt(i), through runs of consecutive pages.
    template <class RowAt> void readSequence(std::size_t count, RowAt rowAt, const JetRowVisitor& visit);
    template <class RowAt>
    void readSequenceWith(PageReader& reader, const JetValueReader& values, RunPages& run, std::size_t count,
                          RowAt rowAt, const JetRowVisitor& visit) const;

    PageReader& m_pages;
    const JetFormat& m_format;
    const JetTextDecoder& m_text;
    JetTableDef m_def;
    JetValueReader m_values;
    QHash<QString, int> m_columnByName; ///< case-folded name -> index

    /// What the count found, null until the table is counted; shared with other connections to
    /// the file.
    std::shared_ptr<const JetTableCount> m_count;
    JetDataPageCensus* m_census;
    std::optional<TableCheck> m_check;

    RunPages m_run; ///< of readRows()

    JetRowCracker m_cracker;     ///< over the open row
    PageReader::Page m_openPage; ///< the page of the open row, held while it is open
    std::uint32_t m_openPageNumber = 0;
    std::uint32_t m_openLocator = 0;
    bool m_rowOpen = false;
    JetDataPage::RowBounds m_openBounds;
};
