#include "VaultixJournalFile.h"

#include <algorithm>

VaultixJournalFile::VaultixJournalFile(QString folder, qint64 maxFileSize_bytes, qint64 maxTotalSize_bytes)
    : m_strFolder(std::move(folder))
    , m_nMaxFileSize_bytes(std::max<qint64>(1, maxFileSize_bytes))
    , m_nOlderKept(int(std::max<qint64>(0, maxTotalSize_bytes / m_nMaxFileSize_bytes - 1)))
{
}

QString VaultixJournalFile::FilePath() const
{
    return m_strFolder + QLatin1Char('/') + QLatin1String(kFileName);
}

QString VaultixJournalFile::OlderFilePath(int n) const
{
    return FilePath() + QLatin1Char('.') + QString::number(n);
}

bool VaultixJournalFile::Open()
{
    if (m_file.isOpen())
        return true;
    m_file.setFileName(FilePath());
    return m_file.open(QIODevice::Append);
}

bool VaultixJournalFile::Append(const QByteArray& line)
{
    if (!Open())
        return false;
    // A file left larger by an earlier run, or by a line longer than a file, also moves on.
    if (m_file.size() > 0 && m_file.size() + line.size() > m_nMaxFileSize_bytes) {
        Rotate();
        if (!Open())
            return false;
    }
    const bool written = m_file.write(line) == line.size();
    return m_file.flush() && written;
}

void VaultixJournalFile::Rotate()
{
    m_file.close();
    if (m_nOlderKept == 0) {
        QFile::remove(FilePath());
        return;
    }
    QFile::remove(OlderFilePath(m_nOlderKept));
    for (int n = m_nOlderKept - 1; n >= 1; --n)
        QFile::rename(OlderFilePath(n), OlderFilePath(n + 1));
    QFile::rename(FilePath(), OlderFilePath(1));
}
