#include "ResultRows.h"

#include "DataError.h"
#include "JetFile.h"
#include "ValueFormatter.h"

#include <algorithm>
#include <limits>

ResultRows::ResultRows(std::shared_ptr<const void> owner, JetTable* table, std::vector<int> columns,
                       std::vector<FieldDef> fields, std::optional<std::vector<quint32>> rows,
                       std::vector<RetainedColumn> retained)
    : ResultSet(std::move(fields)), m_owner(std::move(owner)), m_table(table), m_columns(std::move(columns)),
      m_rows(std::move(rows)), m_retained(std::move(retained)), m_retainedByField(m_columns.size(), nullptr),
      m_cache(m_columns.size()), m_cacheStamp(m_columns.size(), 0)
{
    const std::size_t count = m_rows ? m_rows->size() : m_table->rowCount();
    if (count > std::size_t(std::numeric_limits<int>::max()))
        throw DataError(QStringLiteral("Tabuľka „%1“ má priveľa riadkov.").arg(m_table->name()));
    m_rowCount = int(count);
    for (std::size_t f = 0; f < m_columns.size(); ++f) {
        for (const RetainedColumn& column : m_retained) {
            if (column.tableColumn() == m_columns[f])
                m_retainedByField[f] = &column;
        }
    }
    // Rows in an order of their own come back to the same pages of the table again and again.
    m_outOfOrder = m_rows && !std::is_sorted(m_rows->begin(), m_rows->end());
    if (m_outOfOrder)
        m_table->beginOutOfOrderReads();
}

ResultRows::~ResultRows()
{
    if (m_outOfOrder)
        m_table->endOutOfOrderReads();
}

Value ResultRows::value(int row, int field)
{
    if (const RetainedColumn* kept = m_retainedByField[std::size_t(field)])
        return kept->value(std::size_t(row));
    if (row != m_cachedRow) {
        if (++m_generation == 0) {
            std::fill(m_cacheStamp.begin(), m_cacheStamp.end(), 0);
            m_generation = 1;
        }
        m_cachedRow = row;
    }
    const std::size_t f = std::size_t(field);
    if (m_cacheStamp[f] != m_generation) {
        m_cache[f] = m_table->value(tableRow(row), m_columns[f]);
        m_cacheStamp[f] = m_generation;
    }
    return m_cache[f];
}

void ResultRows::readTexts(int first, int end, std::span<const int> fields, TextForm form,
                           const ValueFormatter& formatter, const RecordTextVisitor& visit)
{
    if (end <= first)
        return;
    if (m_outOfOrder) {
        ResultSet::readTexts(first, end, fields, form, formatter, visit);
        return;
    }
    // Per field asked for: where its text comes from. Stored text is its own text in both forms.
    enum class Source : quint8 { Kept, Text, Formatted };
    std::vector<Source> sources(fields.size());
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const std::size_t f = std::size_t(fields[k]);
        const int type = m_fields[f].jetType;
        sources[k] = m_retainedByField[f]                             ? Source::Kept
                     : type == JetType::Text || type == JetType::Memo ? Source::Text
                                                                      : Source::Formatted;
    }
    std::vector<QString> texts(fields.size());
    std::vector<QStringView> views(fields.size());
    const auto format = [&](QString& out, const Value& v, const FieldDef& def) {
        out.truncate(0);
        if (form == TextForm::Value)
            formatter.appendText(out, v, def);
        else
            formatter.appendDisplayText(out, v, def);
    };
    const JetRowVisitor fill = [&](std::size_t index, const JetRow& row) {
        const int resultRow = first + int(index);
        for (std::size_t k = 0; k < fields.size(); ++k) {
            const std::size_t f = std::size_t(fields[k]);
            switch (sources[k]) {
            case Source::Kept:
                format(texts[k], m_retainedByField[f]->value(std::size_t(resultRow)), m_fields[f]);
                break;
            case Source::Text:
                if (!row.text(m_columns[f], texts[k]))
                    texts[k].truncate(0);
                break;
            case Source::Formatted:
                format(texts[k], row.value(m_columns[f]), m_fields[f]);
                break;
            }
            views[k] = texts[k];
        }
        return visit(resultRow, views);
    };
    if (m_rows)
        m_table->readRows(std::span<const quint32>(m_rows->data() + first, std::size_t(end - first)), fill);
    else
        m_table->readRows(std::size_t(first), std::size_t(end), fill);
}
