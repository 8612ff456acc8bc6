#pragma once

#include <QFile>
#include <QString>

// The program's journal on disk: lines appended to "Vaultix3.log" in the record folder. When the
// next line would take it past the file size, it becomes "Vaultix3.log.1" (the earlier ones move
// on to .2, .3 ...) and a new one begins; only the newest older files are kept, so that together
// they stay within the folder limit, however long the program runs.
//
// Threads: the one that owns it (the program's main thread).
class VaultixJournalFile
{
public:
    static constexpr qint64 kMaxFileSize_bytes = 1024 * 1024;
    static constexpr qint64 kMaxTotalSize_bytes = 8 * kMaxFileSize_bytes;
    static constexpr const char* kFileName = "Vaultix3.log";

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

private:
    bool Open();
    void Rotate();

    const QString m_strFolder;
    const qint64 m_nMaxFileSize_bytes;
    const int m_nOlderKept;
    QFile m_file;
};
