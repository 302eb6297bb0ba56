/*
 * Reads this process's memory figures from the kernel's status text, afresh on each call, and can
 * reset the recorded peak.
 */
#include "ProcessMemory.h"

#include <QByteArray>
#include <QFile>

namespace {

qint64 statusField(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace

qint64 ProcessMemory::peakResidentKiB()
{
    return statusField("VmHWM");
}

qint64 ProcessMemory::residentKiB()
{
    return statusField("VmRSS");
}

bool ProcessMemory::resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}
