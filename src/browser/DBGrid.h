#pragma once

#include "DataSetModel.h"

#include <QTableView>

class DataSource;

/// A read-only grid over a data source. It shows the data set's current record as its current
/// row and makes the record current when the user chooses a row, so every grid and edit on the
/// same data source shows the same record.
///
/// Rows all have the height of one line of the grid's font and are never measured; only the
/// rows on screen are read from the data set. A value too wide for its cell is shortened with
/// "…" and shown whole in the cell's tooltip.
class DBGrid : public QTableView
{
    Q_OBJECT
public:
    /// columns as for DataSetModel: empty binds every field, titled by its name.
    explicit DBGrid(DataSource* source, QList<DataSetModel::Column> columns = {}, QWidget* parent = nullptr);

    DataSetModel* dataModel() const { return m_model; }

    /// Shows or hides the record-indicator column (the vertical header).
    void setIndicator(bool shown);
    /// Typing does not search: a search would read every record of a large table.
    void keyboardSearch(const QString& search) override;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void followDataSet();
    void applyRowHeight();

    DataSetModel* m_model = nullptr;
    bool m_following = false;
};
