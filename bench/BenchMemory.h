#pragma once

#include <QByteArray>
#include <QFile>

// A figure of /proc/self/status in bytes ("VmRSS:", "RssAnon:"); 0 where /proc cannot tell.
inline qint64 ProcessStatusBytes(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// The process's resident memory (VmRSS) in bytes.
inline qint64 ResidentBytes()
{
    return ProcessStatusBytes("VmRSS:");
}

// The resident memory no file backs (RssAnon): the heap and the other private memory, without
// the program's and libraries' pages, which come and go with the code a run touches.
inline qint64 AnonymousResidentBytes()
{
    return ProcessStatusBytes("RssAnon:");
}
