#include "HelperThread.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <pthread.h>

struct HelperThread::Slot
{
    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> work;
    bool done = false;
    bool quit = false;
    std::thread thread;

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return work || quit; });
            if (!work)
                return;
            std::function<void()> now = std::move(work);
            work = nullptr;
            lock.unlock();
            try {
                now();
            } catch (...) {
                std::terminate(); // as for a std::thread
            }
            now = nullptr; // what the work held goes before the joiner goes on
            lock.lock();
            done = true;
            wake.notify_all();
        }
    }
};

namespace {

/// More idle threads than this are ended when joined: more than any pass here runs at once.
constexpr std::size_t MostParked = 16;

class Park
{
public:
    HelperThread::Slot* take()
    {
        const std::lock_guard lock(m_mutex);
        if (m_idle.empty())
            return nullptr;
        HelperThread::Slot* slot = m_idle.back();
        m_idle.pop_back();
        return slot;
    }

    /// False where the park is full.
    bool put(HelperThread::Slot* slot)
    {
        const std::lock_guard lock(m_mutex);
        if (m_idle.size() >= MostParked)
            return false;
        m_idle.push_back(slot);
        return true;
    }

private:
    std::mutex m_mutex;
    std::vector<HelperThread::Slot*> m_idle;
};

Park* park()
{
    // Never destroyed: parked threads wait until the process ends, and a helper may be joined
    // during the destruction of other statics. A child of fork() has none of the parent's other
    // threads, so it starts a park of its own (the old one, and whatever lock it was in, left as
    // it is).
    static Park* current = [] {
        ::pthread_atfork(nullptr, nullptr, [] { current = new Park; });
        return new Park;
    }();
    return current;
}

void end(HelperThread::Slot* slot)
{
    {
        const std::lock_guard lock(slot->mutex);
        slot->quit = true;
    }
    slot->wake.notify_all();
    slot->thread.join();
    delete slot;
}

} // namespace

HelperThread::HelperThread(std::function<void()> work)
{
    Slot* slot = park()->take();
    if (!slot) {
        auto made = std::make_unique<Slot>();
        made->thread = std::thread([s = made.get()] { s->run(); });
        slot = made.release();
    }
    {
        const std::lock_guard lock(slot->mutex);
        slot->work = std::move(work);
    }
    slot->wake.notify_all();
    m_slot = slot;
}

HelperThread::~HelperThread()
{
    if (joinable())
        join();
}

HelperThread::HelperThread(HelperThread&& other) noexcept : m_slot(std::exchange(other.m_slot, nullptr)) {}

HelperThread& HelperThread::operator=(HelperThread&& other) noexcept
{
    if (this != &other) {
        if (joinable())
            join();
        m_slot = std::exchange(other.m_slot, nullptr);
    }
    return *this;
}

void HelperThread::join()
{
    if (!m_slot)
        throw std::system_error(std::make_error_code(std::errc::invalid_argument), "HelperThread::join");
    Slot* slot = std::exchange(m_slot, nullptr);
    {
        std::unique_lock lock(slot->mutex);
        slot->wake.wait(lock, [slot] { return slot->done; });
        slot->done = false;
    }
    if (!park()->put(slot))
        end(slot);
}
