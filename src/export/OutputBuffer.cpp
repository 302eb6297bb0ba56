#include "OutputBuffer.h"

#include <QIODevice>

OutputBuffer::OutputBuffer(QIODevice& device) : m_device(device)
{
    m_bytes.reserve(BlockSize + BlockSize / 4);
}

bool OutputBuffer::flush()
{
    // A file system that fills up takes part of a block before it fails; only the next write
    // tells why.
    const char* data = m_bytes.constData();
    qint64 remaining = m_bytes.size();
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
    m_bytes.truncate(0);
    return true;
}
