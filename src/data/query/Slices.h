#pragma once

#include "HelperThread.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

/// Passes over a large result's rows (a million of them in a report's sort) split into slices
/// that run at once: the first on the calling thread, each other on a helper thread. Small
/// counts, one processor, or no thread to be had: one slice on the calling thread. The work must
/// not throw, and slices must write only their own rows.
namespace Slices {

/// Leaves the values of a resized vector as they are: a buffer that a pass fills, slice by slice,
/// is not first filled with zeros by one thread (for a million rows, most of that is the system
/// handing out the pages, which the slices do at once).
template <typename T> struct UninitialisedAllocator : std::allocator<T>
{
    static_assert(std::is_trivially_default_constructible_v<T>);
    using value_type = T;
    UninitialisedAllocator() noexcept = default;
    template <typename U> UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <typename U> void construct(U* place) noexcept { ::new (static_cast<void*>(place)) U; }
    template <typename U, typename... Args> void construct(U* place, Args&&... args)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

/// A row's word or number per row, to be filled by passes in slices.
template <typename T> using Buffer = std::vector<T, UninitialisedAllocator<T>>;

/// Below this many rows a pass is not worth a thread.
constexpr std::size_t LeastRows = std::size_t(1) << 15;
constexpr unsigned MostSlices = 4;
inline std::atomic<std::size_t> leastRows = LeastRows;

/// For tests: slices from `rows` rows each (0: as the program has them).
inline void setLeastRows(std::size_t rows)
{
    leastRows = rows > 0 ? rows : LeastRows;
}

/// How many slices a pass over `count` rows runs in.
inline std::size_t sliceCount(std::size_t count)
{
    const std::size_t least = leastRows.load(std::memory_order_relaxed);
    if (count < 2 * least)
        return 1;
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    return std::min({std::size_t(std::min(processors, MostSlices)), count / least});
}

/// Calls work(slice, begin, end) for the slices of [0, count) in storage order, `slices` of them
/// (sliceCount(count) by default), at once.
template <typename Work> void forEachSlice(std::size_t count, Work work, std::size_t slices = 0)
{
    if (slices == 0)
        slices = sliceCount(count);
    const auto begin = [&](std::size_t slice) { return count * slice / slices; };
    std::vector<HelperThread> threads;
    threads.reserve(slices);
    for (std::size_t slice = 1; slice < slices; ++slice) {
        try {
            threads.emplace_back([&, slice] { work(slice, begin(slice), begin(slice + 1)); });
        } catch (...) {
            // No thread to be had, or no memory for one (the room for them is made above, so the
            // threads started so far are still joined): this thread does the slice.
            work(slice, begin(slice), begin(slice + 1));
        }
    }
    work(std::size_t(0), begin(0), begin(1));
    for (HelperThread& thread : threads)
        thread.join();
}

/// Calls work(begin, end) for the slices of [0, count) at once.
template <typename Work> void forEachRange(std::size_t count, Work work)
{
    forEachSlice(count, [&](std::size_t, std::size_t begin, std::size_t end) { work(begin, end); });
}

/// The values in a new order, gathered in slices at once: element i is values[order[i]].
template <typename Vector> Vector reordered(const Vector& values, std::span<const std::uint32_t> order)
{
    Vector result(order.size());
    forEachRange(order.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            result[i] = values[order[i]];
    });
    return result;
}

/// Runs independent tasks at once, the first on the calling thread, and waits for them all. The
/// first task (in the order given) that threw has its exception thrown again.
inline void runAll(const std::vector<std::function<void()>>& tasks)
{
    std::vector<std::exception_ptr> failed(tasks.size());
    const auto run = [&](std::size_t task) {
        try {
            tasks[task]();
        } catch (...) {
            failed[task] = std::current_exception();
        }
    };
    std::vector<HelperThread> threads;
    threads.reserve(tasks.size());
    for (std::size_t task = 1; task < tasks.size(); ++task) {
        try {
            threads.emplace_back([&run, task] { run(task); });
        } catch (...) {
            run(task); // as in forEachSlice
        }
    }
    if (!tasks.empty())
        run(0);
    for (HelperThread& thread : threads)
        thread.join();
    for (const std::exception_ptr& failure : failed) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

} // namespace Slices
