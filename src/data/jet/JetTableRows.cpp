// JetTableReader's reading of many rows one after another (readRows): pages are read in runs of
// consecutive pages, each row cracked once, and its columns decoded only as they are asked for.

#include "JetTableReader.h"

#include "DataError.h"
#include "JetDataPage.h"
#include "JetErrors.h"
#include "JetFormat.h"
#include "PageReader.h"
#include "TextBuffer.h"

#include <algorithm>

namespace {

constexpr std::uint32_t MaxRunPages = 32;

/// The row being visited, over the bytes of its page.
class RowOnPage final : public JetRow
{
public:
    RowOnPage(const JetRowCracker& cracker, const JetValueReader& values,
              const std::vector<JetColumn>& columns, const QString& table)
        : m_cracker(cracker), m_values(values), m_columns(columns), m_table(table)
    {}

    Value value(int column) const override
    {
        return m_values.read(m_columns[std::size_t(column)], m_cracker.row(), span(column));
    }

    bool text(int column, QString& out) const override
    {
        return m_values.readText(m_columns[std::size_t(column)], m_cracker.row(), span(column), out);
    }

    std::size_t textLengthBound(int column) const override
    {
        return m_values.textLengthBound(m_columns[std::size_t(column)], m_cracker.row(), span(column));
    }

    bool appendText(int column, TextBuffer& out) const override
    {
        return m_values.appendText(m_columns[std::size_t(column)], m_cracker.row(), span(column), out);
    }

    void appendFormatted(int column, const FieldDef& def, bool display, const ValueFormatter& formatter,
                         TextBuffer& out) const override
    {
        m_values.appendFormatted(m_columns[std::size_t(column)], m_cracker.row(), span(column), def, display,
                                 formatter, out);
    }

    void appendTexts(std::span<const JetTextColumn> columns, bool display, const ValueFormatter& formatter,
                     TextBuffer& out, qsizetype* ends) const override
    {
        const std::uint8_t* data = m_cracker.row();
        for (const JetTextColumn& c : columns) {
            const JetValueSpan found = span(c.column);
            const JetColumn& column = m_columns[std::size_t(c.column)];
            if (c.def)
                m_values.appendFormatted(column, data, found, *c.def, display, formatter, out);
            else
                m_values.appendText(column, data, found, out);
            *ends++ = out.size();
        }
    }

private:
    // Inline, with its errors out of the way: it runs for every value, and a span handed back
    // through memory just written a byte at a time stalls the loads that read it.
    Q_ALWAYS_INLINE JetValueSpan span(int column) const
    {
        if (column < 0 || std::size_t(column) >= m_columns.size())
            noSuchColumn(column);
        JetValueSpan found;
        if (!m_cracker.span(column, found))
            JetErrors::changedWhileReading(m_table);
        return found;
    }
    [[noreturn]] Q_NEVER_INLINE void noSuchColumn(int column) const
    {
        throw DataError(QStringLiteral("Tabuľka „%1“ nemá stĺpec číslo %2.").arg(m_table).arg(column));
    }

    const JetRowCracker& m_cracker;
    const JetValueReader& m_values;
    const std::vector<JetColumn>& m_columns;
    const QString& m_table;
};

} // namespace

template <class RowAt>
void JetTableReader::readSequence(std::size_t count, RowAt rowAt, const JetRowVisitor& visit)
{
    rowCount();
    readSequenceWith(m_pages, m_values, m_run, count, rowAt, visit);
}

template <class RowAt>
void JetTableReader::readSequenceWith(PageReader& reader, const JetValueReader& values, RunPages& runPages,
                                      std::size_t count, RowAt rowAt, const JetRowVisitor& visit) const
{
    const std::vector<std::uint32_t>& locators = m_count->rows;
    const std::size_t rows = locators.size();
    const std::vector<std::uint32_t>& dataPages = m_count->dataPages;
    const std::size_t pageSize = static_cast<std::size_t>(m_format.pageSize);
    if (runPages.bytes.size() < MaxRunPages * pageSize) {
        runPages.bytes.resize(MaxRunPages * pageSize);
        runPages.count = 0;
    }
    // A cracker of its own: the row value() keeps open stays as it is.
    JetRowCracker cracker(m_format, m_def);
    const RowOnPage row(cracker, values, m_def.columns, m_def.name);
    // The run read last stays: a reading that goes on where the one before it stopped (rows read
    // in slices) reads no page again.
    std::uint32_t& runFirst = runPages.first;
    std::uint32_t& runCount = runPages.count;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t tableRow = rowAt(i);
        if (tableRow >= rows)
            throw DataError(
                QStringLiteral("Tabuľka „%1“ nemá riadok číslo %2.").arg(m_def.name).arg(tableRow + 1));
        const std::uint32_t locator = locators[tableRow];
        const std::uint32_t pageNumber = locator >> 8;
        if (pageNumber < runFirst || pageNumber - runFirst >= runCount) {
            // The run: this page and the table's data pages that follow it without a gap, up to
            // the last of them that the next rows need (rows listed sparsely need few of them).
            std::uint32_t needed = 1;
            for (std::size_t next = i + 1; next < count; ++next) {
                const std::size_t ahead = rowAt(next);
                if (ahead >= rows)
                    break;
                const std::uint32_t page = locators[ahead] >> 8;
                if (page < pageNumber || page - pageNumber >= MaxRunPages)
                    break;
                needed = std::max(needed, page - pageNumber + 1);
            }
            const auto at = std::lower_bound(dataPages.begin(), dataPages.end(), pageNumber);
            std::uint32_t run = 1;
            while (at + run < dataPages.end() && run < needed && at[run] == pageNumber + run)
                ++run;
            runCount = 0;
            reader.readPages(pageNumber, run, runPages.bytes.data());
            runFirst = pageNumber;
            runCount = run;
        }
        const std::uint8_t* page = runPages.bytes.data() + std::size_t(pageNumber - runFirst) * pageSize;
        const int r = static_cast<int>(locator & 0xFF);
        JetDataPage::RowBounds bounds;
        if (page[0] != JetDataPage::DataPageType || r >= JetDataPage::rowCount(m_format, page) ||
            !JetDataPage::rowBounds(m_format, page, r, bounds) ||
            !cracker.open(page + bounds.start, bounds.end - bounds.start))
            JetErrors::changedWhileReading(m_def.name);
        if (!visit(i, row))
            return;
    }
}

void JetTableReader::readRows(std::size_t first, std::size_t end, const JetRowVisitor& visit)
{
    if (end <= first)
        return;
    readSequence(
        end - first, [first](std::size_t i) { return first + i; }, visit);
}

void JetTableReader::readRowsWith(PageReader& reader, const JetValueReader& values, RunPages& run,
                                  std::span<const std::uint32_t> rows, const JetRowVisitor& visit) const
{
    readSequenceWith(
        reader, values, run, rows.size(), [rows](std::size_t i) { return std::size_t(rows[i]); }, visit);
}

void JetTableReader::readRows(std::span<const std::uint32_t> rows, const JetRowVisitor& visit)
{
    readSequence(
        rows.size(), [rows](std::size_t i) { return std::size_t(rows[i]); }, visit);
}
