/*
 * Shows the backup program's channels as list rows and passes its notes on as one text. While the
 * widget is visible a timer drives Refresh, which reads the status file, redraws, then asks the
 * program for its notes over a local socket. The answer arrives later through the event loop and
 * redraws again; until then the previous notes stand. A failed or overdue query clears them.
 */
#include "CBackupStatusList.h"

#include "BackupStatusFile.h"
#include "CInitLanguage.h"

#include <QHash>
#include <QHostAddress>
#include <QTcpSocket>

namespace {

// The program's state words and the texts the operator reads.
QString StateText(const QString& state)
{
    static const QHash<QString, const char*> kKeys = {
        {QLatin1String(kBackupStateRecording), LANG_KEY("RecordPlan.State recording")},
        {QLatin1String(kBackupStateConnecting), LANG_KEY("RecordPlan.State connecting")},
        {QLatin1String(kBackupStateLost), LANG_KEY("RecordPlan.State lost")},
        {QLatin1String(kBackupStateIdle), LANG_KEY("RecordPlan.State idle")},
        {QLatin1String(kBackupStateArmed), LANG_KEY("RecordPlan.State armed")},
        {QLatin1String(kBackupStatePaused), LANG_KEY("RecordPlan.State paused")},
        {QLatin1String(kBackupStateDiskFull), LANG_KEY("RecordPlan.State disk full")},
        {QLatin1String(kBackupStateNoDevice), LANG_KEY("RecordPlan.State no device")},
    };
    const auto key = kKeys.constFind(state);
    // A state word missing from the table is shown as it came, so a new one still reaches the
    // operator.
    return key == kKeys.cend() ? state : TranslateKey(QString::fromLatin1(*key));
}

// What the program tells, in the operator's words, with its own.
QString NoteText(const BackupProgramNote& note)
{
    static const QHash<QString, const char*> kKeys = {
        {QLatin1String(kBackupNoteDiskFull), LANG_KEY("RecordPlan.Note disk full")},
        {QLatin1String(kBackupNoteStatusFile), LANG_KEY("RecordPlan.Note status file not written")},
        {QLatin1String(kBackupNoteJournalFile), LANG_KEY("RecordPlan.Note journal not written")},
    };
    const auto key = kKeys.constFind(note.kind);
    // For a known kind the program's own text fills the placeholder of the translation; for an
    // unknown kind it stands alone.
    return key == kKeys.cend() ? note.text : TranslateKey(QString::fromLatin1(*key)).arg(note.text);
}

// States that need the operator's eye.
bool IsTrouble(const QString& state)
{
    return state == QLatin1String(kBackupStateLost) || state == QLatin1String(kBackupStateDiskFull) ||
           state == QLatin1String(kBackupStateNoDevice);
}

} // namespace

// The callbacks are asked again at each refresh, so a changed path or port is picked up.
// statusFile and running must be callable; controlPort may be empty, and then no notes are asked
// for.
CBackupStatusList::CBackupStatusList(QWidget* parent, std::function<QString()> statusFile,
                                     std::function<bool()> running, std::function<quint16()> controlPort)
    : QListWidget(parent)
    , m_statusFile(std::move(statusFile))
    , m_running(std::move(running))
    , m_controlPort(std::move(controlPort))
{
    setObjectName(QStringLiteral("listBackupStatus"));
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setWordWrap(true);
    // The column keeps its width whether the list shows or not; long rows wrap.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_timer.setInterval(kRefresh_ms);
    connect(&m_timer, &QTimer::timeout, this, &CBackupStatusList::Refresh);
    m_notesTimeout.setSingleShot(true);
    m_notesTimeout.setInterval(kNotesWait_ms);
    connect(&m_notesTimeout, &QTimer::timeout, this, [this] {
        // No answer: whatever the program said last no longer stands.
        delete m_pNotesSocket;
        m_pNotesSocket = nullptr;
        ShowNotes({});
    });
}

void CBackupStatusList::Refresh()
{
    const bool running = m_running();
    // A status file left behind by a program that has stopped is not read, so its old states do
    // not show as current.
    m_channels = running ? ReadBackupStatus(m_statusFile()) : QList<BackupChannelStatus>();
    if (!running)
        m_notes.clear();
    Show();
    if (running)
        AskNotes();
}

void CBackupStatusList::ShowNotes(const QList<BackupProgramNote>& notes)
{
    m_notes = notes;
    Show();
}

void CBackupStatusList::AskNotes()
{
    const quint16 port = m_controlPort ? m_controlPort() : 0;
    // One query at a time: a refresh that finds one pending leaves it to its answer, error or
    // timeout.
    if (port == 0 || m_pNotesSocket)
        return;
    m_pNotesSocket = new QTcpSocket(this);
    QTcpSocket* socket = m_pNotesSocket;
    connect(socket, &QTcpSocket::connected, socket, [socket] { socket->write(kBackupNotesCommand); });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        // Waits for a whole line, but no longer than until the size limit is buffered, so an
        // answer without a line end cannot grow without bound.
        if (!socket->canReadLine() && socket->bytesAvailable() < kBackupNotesMax_bytes)
            return; // the rest of the line is on its way
        const std::optional<QList<BackupProgramNote>> notes =
            ParseBackupNotesLine(socket->readLine(kBackupNotesMax_bytes + 1));
        m_notesTimeout.stop();
        m_pNotesSocket = nullptr;
        // Deleted later, since this runs inside the socket's own signal.
        socket->deleteLater();
        // An answer that does not parse counts as no notes.
        ShowNotes(notes.value_or(QList<BackupProgramNote>()));
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
        // Once an answer is taken the member no longer points to this socket, so the program
        // closing the connection does not wipe the notes just shown.
        if (m_pNotesSocket != socket)
            return;
        m_notesTimeout.stop();
        m_pNotesSocket = nullptr;
        socket->deleteLater();
        ShowNotes({});
    });
    // Started before connecting, so the wait covers the connection as well as the answer.
    m_notesTimeout.start();
    socket->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
}

void CBackupStatusList::Show()
{
    QStringList notes;
    for (const BackupProgramNote& note : std::as_const(m_notes))
        notes << NoteText(note);
    const QString notesText = notes.join(QStringLiteral("\n\n"));
    // Show runs on each refresh and again on each answer; listeners hear of the notes when the
    // text differs from the last one sent.
    if (notesText != m_strNotesShown) {
        m_strNotesShown = notesText;
        emit NotesChanged(notesText);
    }
    // Rows are rewritten in place, so the list does not flicker or lose its scroll position.
    while (count() > m_channels.size())
        delete takeItem(count() - 1);
    // Surplus rows are gone by now and missing ones are appended: going from 5 channels to 3 drops
    // the last two rows, going from 3 to 5 adds two.
    for (int row = 0; row < m_channels.size(); ++row) {
        if (row >= count())
            addItem(new QListWidgetItem);
        QListWidgetItem* line = item(row);
        const BackupChannelStatus& channel = m_channels[row];
        line->setText(channel.label + QLatin1Char('\n') + StateText(channel.state));
        line->setToolTip(channel.file);
        // The untranslated state word stays with the row, whatever language its text is in.
        line->setData(Qt::UserRole, channel.state);
        // The empty brush matters because rows are reused: it takes the red off a row whose
        // channel has recovered.
        line->setForeground(IsTrouble(channel.state) ? QBrush(QColor(0xd0, 0x40, 0x30)) : QBrush());
    }
}

void CBackupStatusList::showEvent(QShowEvent* event)
{
    QListWidget::showEvent(event);
    // The timer first fires after a full interval, so the list is filled at once here.
    Refresh();
    m_timer.start();
}

void CBackupStatusList::hideEvent(QHideEvent* event)
{
    // A hidden list stops polling; a query already sent still runs to its answer, error or
    // timeout.
    m_timer.stop();
    QListWidget::hideEvent(event);
}
