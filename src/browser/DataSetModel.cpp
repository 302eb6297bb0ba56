/*
 * Presents a data set's records as table rows, keeping its own copy of the column layout, row
 * count and current row while cell texts are fetched on demand. Signals from the data source drive
 * it: a layout change rebuilds everything through reload(), changed or added records adjust only
 * the rows, and a data change moves the current row. m_titles, m_fields and m_rightAligned run
 * parallel, one entry per column, and must be filled together. Apart from the constructor's first
 * reload(), m_rows changes only between the begin and end calls that announce it to the views.
 */
#include "DataSetModel.h"

#include "BrowserIcons.h"
#include "DataError.h"
#include "DataSet.h"
#include "DataSource.h"

namespace {

bool isNumeric(FieldType type)
{
    switch (type) {
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::AutoInc:
    case FieldType::FMTBcd:
        return true;
    default:
        return false;
    }
}

} // namespace

DataSetModel::DataSetModel(DataSource* source, QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), m_source(source), m_boundColumns(std::move(columns))
{
    connect(source, &DataSource::layoutChange, this, [this] {
        beginResetModel();
        reload();
        endResetModel();
    });
    connect(source, &DataSource::recordsChanged, this, &DataSetModel::replaceRows);
    connect(source, &DataSource::recordsAdded, this, &DataSetModel::appendRows);
    connect(source, &DataSource::dataChange, this, &DataSetModel::followCurrentRecord);
    reload();
}

DataSet* DataSetModel::dataSet() const
{
    // m_source turns null when the data source is destroyed, so callers have to expect a null data
    // set.
    return m_source ? m_source->dataSet() : nullptr;
}

// Everything the views ask for between resets comes from what is read here, so the model stays
// consistent even while the data set changes under it.
void DataSetModel::reload()
{
    m_titles.clear();
    m_fields.clear();
    m_rightAligned.clear();
    m_rows = 0;
    m_currentRow = -1;

    DataSet* set = dataSet();
    if (!set || !set->isOpen()) {
        // While the data set is closed, bound columns keep their titles but have field -1 and no
        // rows. Without bound columns the table then has no columns at all.
        for (const Column& column : std::as_const(m_boundColumns)) {
            m_titles.append(column.title);
            m_fields.push_back(-1);
            m_rightAligned.push_back(false);
        }
        return;
    }
    if (m_boundColumns.isEmpty()) {
        for (int i = 0; i < set->fieldCount(); ++i) {
            const FieldDef& def = set->fieldDef(i);
            m_titles.append(def.name);
            m_fields.push_back(i);
            m_rightAligned.push_back(isNumeric(def.type));
        }
    } else {
        for (const Column& column : std::as_const(m_boundColumns)) {
            const int field = set->fieldIndex(column.fieldName);
            m_titles.append(column.title);
            m_fields.push_back(field);
            // A missing field has index -1, so it must be ruled out before fieldDef() is asked for
            // its type.
            m_rightAligned.push_back(field >= 0 && isNumeric(set->fieldDef(field).type));
        }
    }
    m_rows = set->recordCount();
    // Needs m_rows set first, because currentRecordRow() rejects records beyond it.
    m_currentRow = currentRecordRow();
}

// Rows go and come rather than the model being reset: a reset would also forget the widths the
// user gave the columns.
void DataSetModel::replaceRows()
{
    DataSet* set = dataSet();
    const int rows = set && set->isOpen() ? set->recordCount() : 0;
    const int previousRow = m_currentRow;
    if (m_rows > 0) {
        beginRemoveRows(QModelIndex(), 0, m_rows - 1);
        m_rows = 0;
        // Cleared before endRemoveRows(), so that whoever reacts to the removal does not see a
        // current row that is gone.
        m_currentRow = -1;
        endRemoveRows();
    }
    if (rows > 0) {
        beginInsertRows(QModelIndex(), 0, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
    m_currentRow = currentRecordRow();
    // Emitted even when the row number is unchanged, because removing the rows took the views'
    // current cell with them. Only going from no current row to none stays silent.
    if (m_currentRow != previousRow || m_currentRow >= 0)
        emit currentRowChanged(m_currentRow);
}

void DataSetModel::appendRows(int first, int last)
{
    // With 10 rows, a report of 10 to 14 fits on the end and gives 15 rows. A report starting at
    // 12 would leave a gap, so the rows are replaced instead.
    if (first != m_rows || last < first)
        return replaceRows();
    beginInsertRows(QModelIndex(), first, last);
    m_rows = last + 1;
    endInsertRows();
}

int DataSetModel::currentRecordRow() const
{
    DataSet* set = dataSet();
    if (!set || !set->isOpen())
        return -1;
    const int recNo = set->recNo();
    // Record 3 becomes row 2. A record number of 0, or one past the rows the model has announced,
    // gives -1.
    return recNo >= 1 && recNo <= m_rows ? recNo - 1 : -1;
}

void DataSetModel::followCurrentRecord()
{
    const int previous = m_currentRow;
    m_currentRow = currentRecordRow();
    if (previous == m_currentRow)
        return;
    // m_currentRow already has its new value here, so refreshing both headers takes the indicator
    // off the old row and puts it on the new one.
    if (previous >= 0)
        emit headerDataChanged(Qt::Vertical, previous, previous);
    if (m_currentRow >= 0)
        emit headerDataChanged(Qt::Vertical, m_currentRow, m_currentRow);
    emit currentRowChanged(m_currentRow);
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

int DataSetModel::fieldOf(int column) const
{
    return column >= 0 && column < int(m_fields.size()) ? m_fields[size_t(column)] : -1;
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    // Also turns away indexes outside the present rows and columns, so the column can index
    // m_rightAligned directly below.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const int field = fieldOf(index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(
            Qt::Alignment(m_rightAligned[size_t(index.column())] ? Qt::AlignRight : Qt::AlignLeft) |
            Qt::AlignVCenter);
    if (role != Qt::DisplayRole || field < 0)
        return {};
    DataSet* set = dataSet();
    if (!set)
        return {};
    // A view paints inside its paint event, where no message can be shown; a record that cannot
    // be read stays blank there and its error is reported when it becomes current.
    try {
        return set->displayTextAt(index.row(), field);
    } catch (const DataError&) {
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole && section >= 0 && section < m_titles.size())
            return m_titles.at(section);
        return {};
    }
    if (role == Qt::DecorationRole && section == m_currentRow && m_currentRow >= 0) {
        // Made on the first request and then reused, which is why this const method needs the
        // member to be mutable.
        if (m_indicator.isNull())
            m_indicator = BrowserIcons::recordIndicator();
        return m_indicator;
    }
    return {};
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
