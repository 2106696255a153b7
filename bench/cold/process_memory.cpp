/*
 * Reads the resident size and its peak from the kernel's status file for this process, and the
 * live heap from glibc's mallinfo2; a file that cannot be read gives zeros for the first two.
 */
#include "process_memory.h"

#include <QFile>

#include <malloc.h>

namespace {
qint64 statusKilobytes(const QByteArray &status, const char *name)
{
    const qsizetype at = status.indexOf(name);
    if (at < 0)
        return 0;
    const qsizetype end = status.indexOf('\n', at);
    // Takes the first word after the field name, so "VmRSS:   1234 kB" gives 1234; a missing field
    // gives 0.
    return status.mid(at + qsizetype(qstrlen(name)), end - at - qsizetype(qstrlen(name))).trimmed().split(' ').value(0).toLongLong();
}
} // namespace

MemorySample sampleMemory()
{
    QFile file(QStringLiteral("/proc/self/status"));
    QByteArray status;
    if (file.open(QIODevice::ReadOnly))
        status = file.readAll();
    const struct mallinfo2 info = mallinfo2();
    // The kernel reports kilobytes, hence the 1024; the heap adds arena bytes in use to mmapped
    // blocks.
    return {statusKilobytes(status, "VmRSS:") * 1024, statusKilobytes(status, "VmHWM:") * 1024,
            qint64(info.uordblks + info.hblkhd)};
}

void resetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}
