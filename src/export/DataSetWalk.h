#pragma once

#include "DataSet.h"

/// Holds a data set still for a writer that reads all its records: the attached views stop
/// following it and its current record is bookmarked. restore() (or the destructor, on an error
/// path) returns to the bookmarked record, releases the bookmark and resumes the views; each of
/// those steps runs even when an earlier one fails, and the views are notified once.
class DataSetWalk
{
public:
    explicit DataSetWalk(DataSet& dataSet);
    ~DataSetWalk();
    DataSetWalk(const DataSetWalk&) = delete;
    DataSetWalk& operator=(const DataSetWalk&) = delete;

    /// Puts the data set back; throws the first error of the clean-up, after all its steps ran.
    void restore();

private:
    DataSet& m_dataSet;
    DataSet::Bookmark m_bookmark{};
    bool m_haveBookmark = false;
    bool m_restored = false;
};
