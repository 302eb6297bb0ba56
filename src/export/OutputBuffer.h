#pragma once

#include <QString>
#include <cstring>
#include <memory>

class QIODevice;

/// Collects a writer's bytes and hands them to the device in large blocks, so that a million
/// records make a few hundred writes rather than millions. Writers encode straight into it:
/// reserve() room, write there, then commit() the end.
class OutputBuffer
{
public:
    static constexpr qsizetype BlockSize = 1 << 20;

    explicit OutputBuffer(QIODevice& device);

    /// A place for at least length more bytes.
    char* reserve(qsizetype length)
    {
        if (m_capacity - m_used < length)
            grow(length);
        return m_data.get() + m_used;
    }
    /// Takes the bytes written at reserve() up to end.
    void commit(const char* end) { m_used = end - m_data.get(); }

    void append(const char* bytes, qsizetype length)
    {
        char* at = reserve(length);
        std::memcpy(at, bytes, size_t(length));
        m_used += length;
    }
    template <qsizetype N> void append(const char (&literal)[N]) { append(literal, N - 1); }
    void append(char byte)
    {
        *reserve(1) = byte;
        ++m_used;
    }

    /// The collected bytes fill a block: time to flush().
    bool full() const { return m_used >= BlockSize; }
    /// Writes the collected bytes once they fill a block; false when the device fails.
    bool flushIfFull() { return m_used < BlockSize || flush(); }
    /// Writes all collected bytes; false when the device fails.
    bool flush();
    /// The device's error text after a failed flush.
    QString errorString() const { return m_error; }

private:
    void grow(qsizetype length);

    QIODevice& m_device;
    std::unique_ptr<char[]> m_data;
    qsizetype m_capacity = 0;
    qsizetype m_used = 0;
    QString m_error;
};
