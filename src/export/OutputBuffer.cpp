#include "OutputBuffer.h"

#include <QIODevice>

OutputBuffer::OutputBuffer(QIODevice& device) : m_device(device)
{
    grow(BlockSize + BlockSize / 2);
}

void OutputBuffer::grow(qsizetype length)
{
    // Only a single value larger than a block (a long memo) needs more than the first buffer.
    const qsizetype capacity = std::max(m_capacity * 2, m_used + length);
    auto data = std::make_unique_for_overwrite<char[]>(size_t(capacity));
    if (m_used > 0)
        std::memcpy(data.get(), m_data.get(), size_t(m_used));
    m_data = std::move(data);
    m_capacity = capacity;
}

bool OutputBuffer::flush()
{
    // A file system that fills up takes part of a block before it fails; only the next write
    // tells why.
    const char* data = m_data.get();
    qint64 remaining = m_used;
    while (remaining > 0) {
        const qint64 written = m_device.write(data, remaining);
        if (written <= 0) {
            m_error = m_device.errorString();
            if (m_error.isEmpty())
                m_error = QStringLiteral("zariadenie neprijalo údaje");
            return false;
        }
        data += written;
        remaining -= written;
    }
    m_used = 0;
    return true;
}
