/*
 * Relays four signals of the attached data set as its own, so views connect here once and stay
 * connected when another data set is put behind them.
 */
#pragma once

#include <QObject>
#include <QPointer>

#include "DataSet.h"

/// Joins a data set to its data-bound views and relays its notifications.
class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr) : QObject(parent) {}

    void setDataSet(DataSet* dataSet)
    {
        // Without this, the old data set would still drive the views, and setting the same one
        // twice would relay each signal twice.
        if (m_dataSet)
            disconnect(m_dataSet, nullptr, this, nullptr);
        m_dataSet = dataSet;
        if (m_dataSet) {
            connect(m_dataSet, &DataSet::dataChange, this, &DataSource::dataChange);
            connect(m_dataSet, &DataSet::layoutChange, this, &DataSource::layoutChange);
            connect(m_dataSet, &DataSet::recordsChanged, this, &DataSource::recordsChanged);
            connect(m_dataSet, &DataSet::recordsAdded, this, &DataSource::recordsAdded);
        }
    }
    DataSet* dataSet() const { return m_dataSet; }

signals:
    void dataChange();
    void layoutChange();
    void recordsChanged();
    void recordsAdded(int first, int last);

private:
    // Not owned; becomes null by itself when the data set is destroyed.
    QPointer<DataSet> m_dataSet;
};
