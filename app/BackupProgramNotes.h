#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// What the backup program has to tell beside each channel's state, over its control port: it
// reaches the client even when the record folder, where the status file lies, cannot be written.
// The command "qprocess::notes\n" is answered with one line: "qprocess::notes", then for each
// note a tab, its kind, a tab and the program's own words, then a line feed. The client's
// controller never sends it, so its reading of the other answers is unchanged.
struct BackupProgramNote
{
    QString kind; // one of the kBackupNote... words
    QString text; // the program's words, as its journal has them

    bool operator==(const BackupProgramNote& other) const { return kind == other.kind && text == other.text; }
};

inline constexpr char kBackupNotesCommand[] = "qprocess::notes\n";
inline constexpr char kBackupNoteDiskFull[] = "diskfull";    // recording stopped for space
inline constexpr char kBackupNoteStatusFile[] = "status";    // the status file cannot be written
inline constexpr char kBackupNoteJournalFile[] = "journal";  // the journal cannot be written
// A longer answer is no answer of the program's.
inline constexpr int kBackupNotesMax_bytes = 64 * 1024;

// The answer line, line feed included.
QByteArray BackupNotesLine(const QList<BackupProgramNote>& notes);
// The notes of an answer line (line feed included); none when it is no notes answer.
std::optional<QList<BackupProgramNote>> ParseBackupNotesLine(const QByteArray& line);
