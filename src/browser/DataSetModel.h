#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <vector>

class DataSet;
class DataSource;

/// A read-only table model over the data set of a data source: one row per record, one column
/// per bound field. It is lazy: a reset reads only the record count and the field list, and a
/// cell is read from the data set when a view asks for it, so a million records cost nothing
/// until they are painted.
///
/// The model follows the data set by itself (layout changes reset it, a new order or filter
/// replaces the rows, data changes move the current row); the current row is reported as the vertical
/// header's decoration, which is the table grid's record indicator.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString fieldName;
        QString title;
    };

    /// columns: the bound fields in order; empty binds every field of the data set, titled by
    /// its name. A column whose field the data set lacks stays empty.
    explicit DataSetModel(DataSource* source, QList<Column> columns = {}, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    DataSet* dataSet() const;
    /// The data set's current record as a row from 0; -1 when it is closed or empty.
    int currentRow() const { return m_currentRow; }
    /// The data set's field shown in a column, -1 when the data set lacks it.
    int fieldOf(int column) const;

signals:
    /// The current row changed; emitted after the model has updated itself.
    void currentRowChanged(int row);

private:
    void reload();
    void replaceRows();
    void appendRows(int first, int last);
    void followCurrentRecord();
    int currentRecordRow() const;

    QPointer<DataSource> m_source;
    QList<Column> m_boundColumns;
    QStringList m_titles;
    std::vector<int> m_fields;
    std::vector<bool> m_rightAligned;
    int m_rows = 0;
    int m_currentRow = -1;
    mutable QIcon m_indicator;
};
