/*
 * Feeds the records of a data set to a writer while its views are held still. The constructor
 * disables the views and takes a bookmark, readAll() loops over batches, and restore() undoes the
 * constructor's work. The writer's Next steers the loop, and afterRecord() derives it from how
 * full the output is.
 */
#include "DataSetWalk.h"

#include "OutputBuffer.h"

#include <algorithm>
#include <exception>
#include <numeric>
#include <vector>

DataSetWalk::DataSetWalk(DataSet& dataSet) : m_dataSet(dataSet)
{
    m_dataSet.disableControls();
    try {
        m_bookmark = m_dataSet.bookmark();
        m_haveBookmark = true;
    } catch (...) {
        // The destructor does not run for an object whose constructor threw, so the views are
        // resumed here.
        m_dataSet.enableControls();
        throw;
    }
}

DataSetWalk::~DataSetWalk()
{
    if (m_restored)
        return;
    // Only reached while another error is on its way to the caller: that one is reported, a
    // second failure of the clean-up would only hide it.
    try {
        restore();
    } catch (...) {
    }
}

void DataSetWalk::restore()
{
    if (m_restored)
        return;
    // Set before the steps run: if this call throws, the destructor must not free the bookmark a
    // second time.
    m_restored = true;
    std::exception_ptr firstError;
    const auto step = [&firstError](auto&& action) {
        try {
            action();
        } catch (...) {
            if (!firstError)
                firstError = std::current_exception();
        }
    };
    if (m_haveBookmark) {
        step([this] { m_dataSet.gotoBookmark(m_bookmark); });
        step([this] { m_dataSet.freeBookmark(m_bookmark); });
    }
    // Comes after the return to the bookmark, so the views resume on the restored record.
    step([this] { m_dataSet.enableControls(); });
    if (firstError)
        std::rethrow_exception(firstError);
}

bool DataSetWalk::readAll(const RecordWriter& write, const std::function<void()>& betweenBatches)
{
    std::vector<int> fields(std::size_t(m_dataSet.fieldCount()));
    std::iota(fields.begin(), fields.end(), 0);
    const int records = m_dataSet.recordCount();
    int first = 0;
    // With 10000 records and no pause the batches start at 0, 4096 and 8192. If the writer pauses
    // after record 99, next is 100 and the following batch starts there, so no record is skipped
    // or repeated.
    while (first < records) {
        int next = first;
        bool stopped = false;
        m_dataSet.readTexts(first, std::min(records, first + BatchRecords), fields, TextForm::Value,
                            [&](int record, std::span<const QStringView> texts) {
                                const Next after = write(texts);
                                next = record + 1;
                                stopped = after == Next::Stop;
                                return after == Next::Record;
                            });
        if (stopped)
            return false;
        // Every batch reads at least one record; a data set that gave none has nothing more.
        if (next == first)
            break;
        first = next;
        if (betweenBatches)
            betweenBatches();
    }
    return true;
}

DataSetWalk::Next DataSetWalk::afterRecord(OutputBuffer& out)
{
    if (!out.full())
        return Next::Record;
    return out.flush() ? Next::Pause : Next::Stop;
}
