/*
 * Keeps a table view's current cell and a data set's current record in step, in both directions.
 * followDataSet() carries a record change into the selection, and currentChanged() carries the
 * user's choice of row back to the data set as a record number. The m_following flag keeps the two
 * from feeding each other: it is set while the grid moves its own selection. The remaining code
 * derives the row height from the font and shows cut-off values in tooltips.
 */
#include "DBGrid.h"

#include "DataError.h"
#include "DataSet.h"
#include "DataSource.h"
#include "Dialogy.h"
#include "PlainText.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScopedValueRollback>
#include <QStyle>
#include <QToolTip>

namespace {

// The width of the record-indicator column.
constexpr int IndicatorWidth = 11;

} // namespace

DBGrid::DBGrid(DataSource* source, QList<DataSetModel::Column> columns, QWidget* parent) : QTableView(parent)
{
    m_model = new DataSetModel(source, std::move(columns), this);
    setModel(m_model);

    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setSectionsClickable(false);
    rows->setHighlightSections(false);
    rows->setFixedWidth(IndicatorWidth);
    rows->setDefaultAlignment(Qt::AlignCenter);

    QHeaderView* titles = horizontalHeader();
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setSectionsClickable(false);
    titles->setHighlightSections(false);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titles->setMinimumSectionSize(1);
    applyRowHeight();

    // The model is connected to the data source first, so it is up to date when these run.
    connect(source, &DataSource::layoutChange, this, &DBGrid::followDataSet);
    connect(m_model, &DataSetModel::currentRowChanged, this, &DBGrid::followDataSet);
    // The signals report later changes only, so a record that is already current is taken over
    // here.
    followDataSet();
}

void DBGrid::setIndicator(bool shown)
{
    verticalHeader()->setVisible(shown);
}

void DBGrid::keyboardSearch(const QString& search)
{
    Q_UNUSED(search);
}

void DBGrid::applyRowHeight()
{
    // A font height of 13 gives rows of 17 and a title row of 19. The minimum is lowered so that
    // it does not keep small fonts from having rows this short.
    const int height = fontMetrics().height() + 4;
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(height);
    horizontalHeader()->setFixedHeight(height + 2);
}

void DBGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        applyRowHeight();
}

bool DBGrid::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString text = index.isValid() ? index.data().toString() : QString();
    const QRect cell = visualRect(index);
    // The delegate's margins on either side of the text.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // With a margin of 3, a cell 100 wide leaves 94 for text, so only text wider than that gets a
    // tooltip.
    if (!text.isEmpty() && fontMetrics().horizontalAdvance(text) > cell.width() - 2 * margin)
        QToolTip::showText(help->globalPos(), plainToolTip(text), viewport(), cell);
    else
        QToolTip::hideText();
    return true;
}

void DBGrid::followDataSet()
{
    const int row = m_model->currentRow();
    const QModelIndex current = currentIndex();
    if (row < 0 || m_model->columnCount() == 0) {
        if (current.isValid()) {
            QScopedValueRollback guard(m_following, true);
            selectionModel()->clearCurrentIndex();
            selectionModel()->clearSelection();
        }
        return;
    }
    // Only the row counts here: a current cell in any column of the right row keeps its selection
    // and scroll position.
    if (current.isValid() && current.row() == row)
        return;
    // The column is kept, so moving between records does not throw the user back to the first
    // column.
    const QModelIndex target = m_model->index(row, current.isValid() ? current.column() : 0);
    {
        QScopedValueRollback guard(m_following, true);
        QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
        if (selectionBehavior() == QAbstractItemView::SelectRows)
            flags |= QItemSelectionModel::Rows;
        selectionModel()->setCurrentIndex(target, flags);
    }
    scrollTo(target);
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Moves made by followDataSet() itself, and moves to another column of the current record,
    // must not set the record again.
    if (m_following || !current.isValid() || current.row() == m_model->currentRow())
        return;
    DataSet* set = m_model->dataSet();
    if (!set)
        return;
    try {
        // Rows count from 0 and record numbers from 1: choosing row 4 asks for record 5.
        set->setRecNo(current.row() + 1);
    } catch (const DataError& error) {
        ZobrazChybu(error.message());
        // The view has already moved, so after a failure the selection is put back on the row the
        // model reports.
        followDataSet();
    }
}
