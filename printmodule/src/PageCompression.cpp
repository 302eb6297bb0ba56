/*
 * Works as a single-slot handover between the calling thread and one worker, guarded by a mutex
 * and the busy flag. exchange() waits until the slot is idle, takes the compressed batch out and
 * puts the next one in; run() compresses it with the lock released. finish() empties the slot
 * first, then uses the same deflater on the calling thread.
 */
#include "PageCompression.h"

#include <utility>

PageCompression::~PageCompression()
{
    if (m_thread.joinable()) {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
}

void PageCompression::compress(ContentDeflater& deflater, std::vector<Page>& batch)
{
    for (Page& page : batch)
        page.packed = deflater.compress(QByteArrayView(page.content.data(), qsizetype(page.content.size())));
}

std::vector<PageCompression::Page> PageCompression::exchange(std::vector<Page> next)
{
    std::vector<Page> done;
    bool started = false;
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_busy; });
        done = std::move(m_batch);
        m_batch = std::move(next);
        // An empty batch leaves the slot idle, so exchange({}) wakes nothing and starts no thread.
        started = m_busy = !m_batch.empty();
    }
    if (started) {
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        m_changed.notify_all();
    }
    return done;
}

std::vector<PageCompression::Page> PageCompression::finish(std::vector<Page> last)
{
    std::vector<Page> done = exchange({});
    // The thread waits now: the deflater is this one's.
    compress(m_deflater, last);
    done.insert(done.end(), std::make_move_iterator(last.begin()), std::make_move_iterator(last.end()));
    return done;
}

void PageCompression::run()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return m_busy || m_stop; });
        // Busy is tested rather than stop, so a batch already handed over is still compressed when
        // the destructor ends the thread.
        if (!m_busy)
            return;
        // The batch is this thread's until it is marked done.
        lock.unlock();
        compress(m_deflater, m_batch);
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}
