#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QString>

// The program's journal on disk: lines appended to "Vaultix3.log" in the record folder. When the
// next line would take it past the file size, it becomes "Vaultix3.log.1" (the earlier ones move
// on to .2, .3 ...) and a new one begins; only the newest older files are kept, so that together
// they stay within the folder limit, however long the program runs. A journal deleted, moved or
// replaced behind the program's back (its folder removed and made again) is seen within a second
// and a new one begins where the path names.
//
// Threads: the one that owns it (the program's main thread).
class VaultixJournalFile
{
public:
    static constexpr qint64 kMaxFileSize_bytes = 1024 * 1024;
    static constexpr qint64 kMaxTotalSize_bytes = 8 * kMaxFileSize_bytes;
    static constexpr const char* kFileName = "Vaultix3.log";
    // How often the path is compared with the file being written.
    static constexpr qint64 kLookAgain_ms = 1000;

    VaultixJournalFile(QString folder, qint64 maxFileSize_bytes = kMaxFileSize_bytes,
                       qint64 maxTotalSize_bytes = kMaxTotalSize_bytes);

    // Appends the line (with its line feed) and writes it through; false when it could not be
    // written.
    bool Append(const QByteArray& line);

    // The journal being written, and the n-th older one (1 the most recent).
    QString FilePath() const;
    QString OlderFilePath(int n) const;
    // How many older files are kept beside the one being written.
    int OlderFilesKept() const { return m_nOlderKept; }

    // Whether a line could be written now: the path is looked at at once, and the file opened
    // again when it no longer names it. Failure() says why not.
    bool CanWrite();
    // Why the last line could not be written; empty when it was.
    QString Failure() const { return m_strFailure; }

private:
    bool Open();
    void Rotate();
    // Whether the path still names the file being written (looked at once a kLookAgain_ms).
    bool PathStillNamesFile();
    bool Fail(const QString& why);

    const QString m_strFolder;
    const qint64 m_nMaxFileSize_bytes;
    const int m_nOlderKept;
    QFile m_file;
    QElapsedTimer m_sinceLook;
    QString m_strFailure;
};
