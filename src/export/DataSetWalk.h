#pragma once

#include "DataSet.h"

#include <QStringView>
#include <functional>
#include <span>

class OutputBuffer;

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

    /// What a writer wants after a record of readAll().
    enum class Next { Record, Pause, Stop };
    /// Sees one record of readAll(): the value texts of all its fields, valid during the call.
    using RecordWriter = std::function<Next(std::span<const QStringView> texts)>;
    /// The most records read in one batch.
    static constexpr int BatchRecords = 4096;

    /// Reads every record's value texts (all fields, in the data set's order) in batches: within
    /// a batch the file is read in runs of pages and nothing else runs; between two batches
    /// `betweenBatches` does, so windows may repaint while nothing reads in the middle of a batch.
    /// A batch ends after BatchRecords records or when `write` asks for a pause (its output is
    /// large enough to show progress for). False when `write` stopped the walk. Throws DataError.
    bool readAll(const RecordWriter& write, const std::function<void()>& betweenBatches);
    /// What a writer collecting into `out` wants after a record: the next one while the block
    /// has room, else the block written and a pause, or the end when the write failed.
    static Next afterRecord(OutputBuffer& out);

    /// Puts the data set back; throws the first error of the clean-up, after all its steps ran.
    void restore();

private:
    DataSet& m_dataSet;
    DataSet::Bookmark m_bookmark{};
    bool m_haveBookmark = false;
    bool m_restored = false;
};
