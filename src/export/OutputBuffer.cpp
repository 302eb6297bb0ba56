#include "OutputBuffer.h"

#include <QIODevice>

OutputBuffer::OutputBuffer(QIODevice& device) : m_device(device)
{
    m_bytes.reserve(BlockSize + BlockSize / 4);
}

bool OutputBuffer::flush()
{
    if (m_bytes.isEmpty())
        return true;
    const qint64 written = m_device.write(m_bytes.constData(), m_bytes.size());
    if (written != m_bytes.size()) {
        m_error = m_device.errorString();
        if (m_error.isEmpty())
            m_error = QStringLiteral("zapísaná bola len časť údajov");
        return false;
    }
    m_bytes.truncate(0);
    return true;
}
