/*
 * Writes the backup program's notes as one tab-separated line and reads such a line back.
 */
#include "BackupProgramNotes.h"

#include <QStringList>

namespace {
const QByteArray kNotesAnswer = QByteArrayLiteral("qprocess::notes");

// Texts from file systems and devices could hold the separators.
QString NoteField(QString text)
{
    return text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}
} // namespace

QByteArray BackupNotesLine(const QList<BackupProgramNote>& notes)
{
    QByteArray line = kNotesAnswer;
    for (const BackupProgramNote& note : notes)
        line += '\t' + NoteField(note.kind).toUtf8() + '\t' + NoteField(note.text).toUtf8();
    // Cut to 65535 bytes before the line feed, so the longest answer is 65536 bytes, which the
    // parser still accepts.
    return line.left(kBackupNotesMax_bytes - 1) + '\n';
}

std::optional<QList<BackupProgramNote>> ParseBackupNotesLine(const QByteArray& line)
{
    if (line.size() > kBackupNotesMax_bytes || !line.endsWith('\n'))
        return std::nullopt;
    const QStringList fields = QString::fromUtf8(line.chopped(1)).split(QLatin1Char('\t'));
    // The name plus two fields a note makes an odd count: 5 for two notes. The name alone gives an
    // empty list, not nullopt.
    if (fields.value(0).toUtf8() != kNotesAnswer || fields.size() % 2 != 1)
        return std::nullopt;
    QList<BackupProgramNote> notes;
    for (int at = 1; at + 1 < fields.size(); at += 2)
        notes.append({fields[at], fields[at + 1]});
    return notes;
}
