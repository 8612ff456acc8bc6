#pragma once

#include "BackupProgramNotes.h"
#include "BackupStatusFile.h"

#include <QListWidget>
#include <QTimer>

#include <functional>

// What the backup program says each plan channel is doing (its label over its state), read from
// the status file it keeps in the record folder; the file being written is the row's tool tip.
// Read every two seconds while shown. Empty while the program is not running, when the file
// would only tell what it did last. What the program tells over its control port (why recording
// stopped for space, and that its status file or journal cannot be written, so that channels
// shown from an old status file are not taken for what it does now) is asked at each reading and
// handed on in the operator's words for the page to show above the channels. GUI thread only.
class CBackupStatusList : public QListWidget
{
    Q_OBJECT
public:
    static constexpr int kRefresh_ms = 2000;

    // An answer to the notes command not complete by then is none.
    static constexpr int kNotesWait_ms = 5000;

    // statusFile gives the file's path when asked (the record folder may change in the
    // settings); running tells whether the program runs; controlPort the program's control
    // port, 0 for none to ask.
    CBackupStatusList(QWidget* parent, std::function<QString()> statusFile, std::function<bool()> running,
                      std::function<quint16()> controlPort = {});

    // Reads the file again now, and asks the program for its notes.
    void Refresh();
    // Takes these notes until the program's next answer.
    void ShowNotes(const QList<BackupProgramNote>& notes);

signals:
    // The notes in the operator's words, one paragraph each; empty when there is none.
    void NotesChanged(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void AskNotes();
    void Show();

    const std::function<QString()> m_statusFile;
    const std::function<bool()> m_running;
    const std::function<quint16()> m_controlPort;
    QTimer m_timer;
    QList<BackupChannelStatus> m_channels;
    QList<BackupProgramNote> m_notes;
    QString m_strNotesShown;
    class QTcpSocket* m_pNotesSocket = nullptr; // the question under way, if any
    QTimer m_notesTimeout;
};
