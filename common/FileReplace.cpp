#include "FileReplace.h"

#include <QSaveFile>

bool WriteWhole(QIODevice& device, const char* data, qint64 size_bytes)
{
    // A write that falls short sets no error: the next one meets the cause and says it.
    while (size_bytes > 0) {
        const qint64 written = device.write(data, size_bytes);
        if (written <= 0)
            return false;
        data += written;
        size_bytes -= written;
    }
    return true;
}

FileReplaceError ReplaceFileWith(const QString& path, const std::function<bool(QIODevice&)>& write,
                                 QFileDevice::Permissions permissions)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    if (permissions && !file.setPermissions(permissions)) {
        const QString why = file.errorString();
        file.cancelWriting();
        return why;
    }
    if (!write(file)) {
        // The device's own text says why (no space, too large); nothing replaces the old file.
        const QString why = file.errorString();
        file.cancelWriting();
        return why.isEmpty() ? QStringLiteral("a write fell short") : why;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

FileReplaceError ReplaceFileContents(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions)
{
    return ReplaceFileWith(
        path, [&bytes](QIODevice& device) { return WriteWhole(device, bytes.constData(), bytes.size()); }, permissions);
}
