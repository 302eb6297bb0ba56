#include "OutputBuffer.h"

#include "DirectFile.h"

#include <QIODevice>

namespace {

/// What a DirectFile writes directly: whole pages.
constexpr qsizetype Page = 4096;

} // namespace

OutputBuffer::OutputBuffer(QIODevice& device) : m_device(device)
{
    m_direct = dynamic_cast<DirectFile*>(&device);
    if (m_direct) {
        m_data = m_direct->takeBlock();
        m_capacity = DirectFile::BlockSize;
        static_assert(DirectFile::BlockSize >= 2 * BlockSize && DirectFile::BlockSize % Page == 0);
        if (m_data)
            return;
        m_direct = nullptr;
        m_capacity = 0;
    }
    grow(BlockSize + BlockSize / 2);
}

OutputBuffer::~OutputBuffer()
{
    // A block not written goes back unwritten.
    if (m_direct)
        m_direct->submitBlock(m_data, 0);
}

void OutputBuffer::leaveDirect(qsizetype capacity)
{
    auto data = std::make_unique_for_overwrite<char[]>(size_t(capacity));
    if (m_used > 0)
        std::memcpy(data.get(), m_data, size_t(m_used));
    if (m_direct)
        m_direct->submitBlock(m_data, 0);
    m_direct = nullptr;
    m_own = std::move(data);
    m_data = m_own.get();
    m_capacity = capacity;
}

void OutputBuffer::grow(qsizetype length)
{
    // A record longer than the rest of a DirectFile's block: its whole pages go, the rest begins
    // the next one. One longer than a block (a long memo) is collected here, and from then on
    // everything is copied to the device.
    if (m_direct && flushBlock() && m_capacity - m_used >= length)
        return;
    // Only a single value larger than a block (a long memo) needs more than the first buffer.
    leaveDirect(std::max(m_capacity * 2, m_used + length));
}

bool OutputBuffer::flushBlock()
{
    if (!m_direct)
        return writeToDevice();
    const qsizetype whole = m_used / Page * Page;
    if (whole == 0)
        return true;
    char rest[Page];
    const qsizetype restSize = m_used - whole;
    std::memcpy(rest, m_data + whole, size_t(restSize));
    m_direct->submitBlock(m_data, whole);
    m_data = m_direct->takeBlock();
    m_used = restSize;
    if (!m_data) {
        // A write failed: what is left goes to the device, which reports it.
        m_error = m_direct->errorString();
        m_direct = nullptr;
        m_own = std::make_unique_for_overwrite<char[]>(size_t(BlockSize + BlockSize / 2));
        m_data = m_own.get();
        m_capacity = BlockSize + BlockSize / 2;
        std::memcpy(m_data, rest, size_t(restSize));
        return false;
    }
    std::memcpy(m_data, rest, size_t(restSize));
    return true;
}

bool OutputBuffer::flush()
{
    if (!m_direct)
        return writeToDevice();
    // The bytes that end the file; a block follows for anything after them.
    m_direct->submitBlock(m_data, m_used);
    m_used = 0;
    m_data = m_direct->takeBlock();
    if (m_data)
        return true;
    m_error = m_direct->errorString();
    m_direct = nullptr;
    m_capacity = 0;
    grow(BlockSize + BlockSize / 2);
    return false;
}

bool OutputBuffer::writeToDevice()
{
    // A file system that fills up takes part of a block before it fails; only the next write
    // tells why.
    const char* data = m_data;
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
