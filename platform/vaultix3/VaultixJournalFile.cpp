/*
 * Appends lines to a size-limited log and shifts full logs along a numbered chain. Append goes
 * through Open, which keeps the handle while the path still names it, then calls Rotate and Open
 * again when the line would not fit. A failure's text stays until a later success clears it.
 */
#include "VaultixJournalFile.h"

#include <sys/stat.h>

#include <algorithm>

// The file size is declared before the kept count, so it is set first; its floor of 1 prevents a
// division by zero. The defaults give 8 / 1 - 1 = 7 older files.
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
    if (m_file.isOpen() && PathStillNamesFile())
        return true;
    m_file.close();
    m_file.setFileName(FilePath());
    m_sinceLook.start();
    return m_file.open(QIODevice::Append);
}

bool VaultixJournalFile::PathStillNamesFile()
{
    if (m_sinceLook.isValid() && m_sinceLook.elapsed() < kLookAgain_ms)
        return true;
    m_sinceLook.start();
    struct stat open = {};
    struct stat named = {};
    return ::fstat(m_file.handle(), &open) == 0 &&
           ::stat(QFile::encodeName(FilePath()).constData(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

bool VaultixJournalFile::CanWrite()
{
    // Makes PathStillNamesFile compare now instead of trusting a look up to a second old.
    m_sinceLook.invalidate();
    if (!Open())
        return Fail(m_file.errorString());
    m_strFailure.clear();
    return true;
}

bool VaultixJournalFile::Fail(const QString& why)
{
    m_strFailure = why;
    return false;
}

bool VaultixJournalFile::Append(const QByteArray& line)
{
    if (!Open())
        return Fail(m_file.errorString());
    // A file left larger by an earlier run, or by a line longer than a file, also moves on.
    if (m_file.size() > 0 && m_file.size() + line.size() > m_nMaxFileSize_bytes) {
        Rotate();
        // Rotate closed the file; if its rename failed, this reopens the full one and the line
        // still lands there.
        if (!Open())
            return Fail(m_file.errorString());
    }
    const bool written = m_file.write(line) == line.size();
    if (!m_file.flush() || !written) {
        const QString why = m_file.errorString();
        // Opened again at the next line: what went wrong may be mended meanwhile.
        m_file.close();
        return Fail(why);
    }
    m_strFailure.clear();
    return true;
}

void VaultixJournalFile::Rotate()
{
    m_file.close();
    if (m_nOlderKept == 0) {
        QFile::remove(FilePath());
        return;
    }
    QFile::remove(OlderFilePath(m_nOlderKept));
    // Highest number first, since QFile::rename refuses an existing target: .6 becomes .7 before
    // .5 becomes .6.
    for (int n = m_nOlderKept - 1; n >= 1; --n)
        QFile::rename(OlderFilePath(n), OlderFilePath(n + 1));
    QFile::rename(FilePath(), OlderFilePath(1));
}
