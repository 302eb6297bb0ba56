#pragma once

#include <QIODevice>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

/// Writes the bytes of a file open for writing, given by its descriptor, past the page cache
/// where the file system allows it (O_DIRECT), on a thread of its own. An export of hundreds of
/// megabytes then goes to the disk once, without being copied into the page cache first (which
/// costs more processor time than producing the bytes), and the disk writes while the next
/// records are read.
///
/// The bytes are collected into a few blocks of whole pages in aligned memory; each full block
/// goes to the thread, and finish() writes the last, short one and waits for all of them. Where
/// the file system refuses direct writes, the blocks are written through the page cache. A write
/// that fails is reported by the next write() (-1) or by finish(); nothing after it is written.
class DirectFile : public QIODevice
{
public:
    /// Bytes a block holds; a multiple of the alignment that direct writes need.
    static constexpr qsizetype BlockSize = qsizetype(2) << 20;

    /// `descriptor` stays the caller's: it must stay open until finish() returned or this object
    /// is destroyed. Opens the device for writing.
    explicit DirectFile(int descriptor);
    /// Stops the thread; blocks not written yet are dropped.
    ~DirectFile() override;
    DirectFile(const DirectFile&) = delete;
    DirectFile& operator=(const DirectFile&) = delete;

    bool isSequential() const override { return true; }
    /// Writes what is left and waits until every block is written. False, with errorString(),
    /// when a write failed.
    bool finish();
    /// Whether the file system took direct writes (so far).
    bool writesDirectly() const;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override;

private:
    struct Free
    {
        void operator()(char* block) const;
    };
    using Block = std::unique_ptr<char, Free>;
    struct Filled
    {
        Block block;
        qsizetype size = 0;
        bool last = false;
    };

    /// A block to fill, waiting for one the thread has written; null once a write failed.
    Block takeFree();
    void submit(Block block, qsizetype size, bool last);
    void run();
    /// Writes bytes at the file's end; false, with m_error set, when the write failed.
    bool writeAll(const char* data, qsizetype size);
    /// errno of the first write that failed, 0 while none did.
    int error() const;

    int m_descriptor;
    Block m_current; ///< the block being filled
    qsizetype m_used = 0;
    bool m_finished = false;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Block> m_free;
    std::deque<Filled> m_queue;
    bool m_stop = false;
    bool m_done = false;
    int m_error = 0;       ///< errno of the first write that failed
    bool m_direct = false; ///< the descriptor has O_DIRECT
    std::thread m_thread;
};
