#pragma once

// Memory figures of the benchmark's own process, from /proc (Linux).

#include <QByteArray>
#include <QFile>
#include <QString>

// A field of /proc/self/status in kB: "VmHWM:" (the peak resident size) or
// "VmRSS:" (the resident size now); -1 where the file cannot be read.
inline long processStatusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLong();
    return -1;
}

// Starts a new peak at the present resident size, so the next peak shows
// what the measured work added and not what set-up once used.
inline bool resetPeakMemory()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}
