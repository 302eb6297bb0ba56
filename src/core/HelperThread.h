#pragma once

#include <functional>

/// A thread for one share of a pass that is waited for before the pass ends (a slice of a sort,
/// a part of a scan), as a std::thread is used for it: started with its work, then joined. The
/// thread comes from those parked after earlier passes where one is free; a new one is started
/// otherwise, and parked once joined. A report's sort makes dozens of such passes, and starting
/// and ending a thread for each (its stack mapped, the system's bookkeeping) cost about as much
/// as the work itself at 100,000 rows.
///
/// Nothing waits for a free thread: where none is parked, one is started. So helpers never wait
/// for one another, and one whose work runs long only keeps its thread until it is joined.
///
/// Parked threads run this code until the process ends: not for a library that is unloaded
/// before (a print module).
class HelperThread
{
public:
    HelperThread() noexcept = default;
    /// Runs work on a helper thread. The work must not throw (std::terminate, as for a
    /// std::thread). Throws std::system_error where no thread can be had, std::bad_alloc where no
    /// memory.
    explicit HelperThread(std::function<void()> work);
    /// Joins a helper not yet joined.
    ~HelperThread();
    HelperThread(HelperThread&& other) noexcept;
    HelperThread& operator=(HelperThread&& other) noexcept;
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    bool joinable() const noexcept { return m_slot != nullptr; }
    /// Waits until the work is done.
    void join();

    struct Slot;

private:
    Slot* m_slot = nullptr;
};
