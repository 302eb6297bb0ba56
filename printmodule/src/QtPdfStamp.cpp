/*
 * Forwards what is written to the target while keeping copies of the first 8192 and last 4096
 * bytes. finish() finds the date and the trailer in these copies and rewrites both places in the
 * target. Positions in the head serve as target offsets, so the PDF must begin at the target's
 * start.
 */
#include "QtPdfStamp.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace {

constexpr qsizetype HeadSize = 8192;
constexpr qsizetype TailSize = 4096;

} // namespace

QtPdfStamp::QtPdfStamp(QIODevice& target) : m_target(target) {}

qint64 QtPdfStamp::writeData(const char* data, qint64 length)
{
    if (m_target.write(data, length) != length)
        return -1;
    if (m_head.size() < HeadSize)
        m_head.append(data, std::min<qint64>(length, HeadSize - m_head.size()));
    if (length >= TailSize) {
        m_tail = QByteArray(data + length - TailSize, TailSize);
    } else {
        m_tail.append(data, length);
        if (m_tail.size() > TailSize)
            m_tail.remove(0, m_tail.size() - TailSize);
    }
    m_written += length;
    return length;
}

bool QtPdfStamp::finish(const QDateTime& created)
{
    // "/CreationDate (D:20240305133000+01'00')": the time in UTC takes no more room, and the room
    // left over becomes spaces after it.
    const qsizetype key = m_head.indexOf("/CreationDate (");
    // 14 characters precede the opening bracket, which is replaced along with the date.
    const qsizetype open = key + 14;
    const qsizetype close = key >= 0 ? m_head.indexOf(')', open) : -1;
    if (close > open) {
        // For the example above room is 25; the UTC form takes 19, so 6 spaces follow.
        const qsizetype room = close + 1 - open;
        const QByteArray date =
            ("(D:" + created.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z)")
                .leftJustified(room, ' ');
        if (date.size() == room) {
            // The head is changed too, because the digest below is made from it.
            m_head.replace(open, room, date);
            if (!m_target.seek(open) || m_target.write(date) != room)
                return false;
        }
    }

    const qsizetype trailer = m_tail.lastIndexOf("trailer");
    const qsizetype end = trailer >= 0 ? m_tail.indexOf(">>", trailer) : -1;
    if (end < 0 || m_tail.indexOf("/ID", trailer) >= 0)
        return m_target.seek(m_written);
    QCryptographicHash digest(QCryptographicHash::Md5);
    digest.addData(m_head);
    digest.addData(m_tail.left(trailer));
    digest.addData(QByteArray::number(m_written));
    const QByteArray id = '<' + digest.result().toHex().toUpper() + '>';
    // Nothing after the trailer's dictionary is pointed at by an offset: it can grow.
    const QByteArray rest = "/ID [" + id + ' ' + id + "]\n" + m_tail.mid(end);
    // The tail's first byte lies at m_written - m_tail.size(), so adding end gives the offset of
    // the closing ">>".
    return m_target.seek(m_written - m_tail.size() + end) && m_target.write(rest) == rest.size();
}
