#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

/// Collects a writer's bytes and hands them to the device in large blocks, so that a million
/// records make a few hundred writes rather than millions.
class OutputBuffer
{
public:
    static constexpr qsizetype BlockSize = 1 << 20;

    explicit OutputBuffer(QIODevice& device);

    QByteArray& bytes() { return m_bytes; }
    /// Writes the collected bytes once they fill a block; false when the device fails.
    bool flushIfFull() { return m_bytes.size() < BlockSize || flush(); }
    /// Writes all collected bytes; false when the device fails.
    bool flush();
    /// The device's error text after a failed flush.
    QString errorString() const { return m_error; }

private:
    QIODevice& m_device;
    QByteArray m_bytes;
    QString m_error;
};
