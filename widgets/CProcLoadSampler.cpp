#include "CProcLoadSampler.h"

#include <QFile>
#include <QList>

namespace {

// The first line starting with the label, split at blanks after the label; empty when absent.
QList<QByteArray> FieldsOf(const QByteArray& text, const QByteArray& label)
{
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith(label))
            return line.mid(label.size()).simplified().split(' ');
    }
    return {};
}

// A "<label> <number> kB" line of meminfo or status; -1 when absent.
qint64 KilobytesOf(const QByteArray& text, const QByteArray& label)
{
    const QList<QByteArray> fields = FieldsOf(text, label);
    bool ok = false;
    const qint64 kilobytes = fields.isEmpty() ? -1 : fields.first().toLongLong(&ok);
    return ok ? kilobytes : -1;
}

} // namespace

CProcLoadSampler::CProcLoadSampler(const QString& procFolder)
    : m_procFolder(procFolder)
{
}

QByteArray CProcLoadSampler::ReadProcFile(const QString& name) const
{
    // /proc files report a size of 0, so they are read to the end rather than by size.
    QFile file(m_procFolder + QLatin1Char('/') + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool CProcLoadSampler::ReadSystemTimes(SystemTimes& times)
{
    // cpu user nice system idle iowait irq softirq steal ...
    const QList<QByteArray> fields = FieldsOf(ReadProcFile(QStringLiteral("stat")), "cpu ");
    if (fields.size() < 4)
        return false;
    quint64 ticks[8] = {};
    for (int i = 0; i < 8 && i < fields.size(); ++i) {
        bool ok = false;
        ticks[i] = fields.at(i).toULongLong(&ok);
        if (!ok)
            return false;
    }
    const quint64 user = ticks[0] + ticks[1];
    const quint64 idle = ticks[3] + ticks[4];
    const quint64 system = ticks[2] + ticks[5] + ticks[6] + ticks[7];
    times.idle = idle;
    times.kernel = system + idle;
    times.user = user;
    return true;
}

int CProcLoadSampler::ReadMemoryLoad()
{
    const QByteArray meminfo = ReadProcFile(QStringLiteral("meminfo"));
    const qint64 total = KilobytesOf(meminfo, "MemTotal:");
    const qint64 available = KilobytesOf(meminfo, "MemAvailable:");
    if (total <= 0 || available < 0 || available > total)
        return 0;
    return static_cast<int>((total - available) * 100 / total);
}

QString CProcLoadSampler::ReadOwnMemoryReport()
{
    const qint64 resident = KilobytesOf(ReadProcFile(QStringLiteral("self/status")), "VmRSS:");
    return resident < 0 ? QString() : QString::number(resident) + QStringLiteral(" K");
}
