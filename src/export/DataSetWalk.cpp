#include "DataSetWalk.h"

#include <exception>

DataSetWalk::DataSetWalk(DataSet& dataSet) : m_dataSet(dataSet)
{
    m_dataSet.disableControls();
    try {
        m_bookmark = m_dataSet.bookmark();
        m_haveBookmark = true;
    } catch (...) {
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
    step([this] { m_dataSet.enableControls(); });
    if (firstError)
        std::rethrow_exception(firstError);
}
