#pragma once

#include "ContentDeflater.h"

#include <QByteArray>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

/// Compresses the contents of a report's pages on a thread of its own, a batch of pages at a
/// time, while the next batch is painted.
///
/// Batches are compressed one after another in the order handed over, every page by the one
/// ContentDeflater: what comes out does not depend on how the threads are timed. The thread is
/// started with the first batch handed over, so a report of a few pages is compressed without one.
class PageCompression
{
public:
    struct Page
    {
        std::vector<char> content;
        QByteArray packed; ///< empty when memory ran out
        int contentObject = 0;
        int pageObject = 0;
    };

    PageCompression() = default;
    /// Waits for a batch still being compressed.
    ~PageCompression();
    PageCompression(const PageCompression&) = delete;
    PageCompression& operator=(const PageCompression&) = delete;

    /// Waits for the batch handed over before (if any) and gives it back compressed; starts on
    /// next unless it is empty.
    std::vector<Page> exchange(std::vector<Page> next);
    /// Waits for the batch handed over before (if any), compresses last on the calling thread,
    /// and gives back both, in that order.
    std::vector<Page> finish(std::vector<Page> last);

private:
    void run();
    static void compress(ContentDeflater& deflater, std::vector<Page>& batch);

    ContentDeflater m_deflater;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Page> m_batch;
    bool m_busy = false; ///< m_batch is being compressed
    bool m_stop = false;
    std::thread m_thread;
};
