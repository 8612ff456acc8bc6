#pragma once

#include "CMyThread.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QRecursiveMutex>

#include <atomic>
#include <condition_variable>
#include <mutex>

class CDataCenter;
class CGlobalContext;
class IBackupClientHost;
class QTcpSocket;

// Controller of the backup program that records on the record plan's schedule: finds or starts
// it, sends it one-line commands over a loopback connection made on demand, turns its replies
// into the context's backup state, warns when it breaks down and stops it when the client
// closes. Lives on the GUI thread; only the quit watchdog runs on its own thread.
class CClient : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        // Absolute path of the program; it is started by this path with its argument list.
        QString programFile;
        quint16 port = 9800;
        // A program still reporting activity this long after the quit line is killed.
        int quitKill_s = 45;
        // When the controller goes (the client ends, switches user or restarts), the program it
        // started gets this long after the quit line to close its files and exit.
        int quitWait_ms = 10000;
    };

    // The operator's name is read from the store at each start.
    CClient(CGlobalContext& context, const CDataCenter& store, IBackupClientHost& host, Settings settings,
            QObject* parent = nullptr);
    // Stops and joins the watchdog first, so it never outlives the controller. A program it
    // started ends as after the quit line, its files closed (sent now if it was not yet); only one
    // that has not ended within the wait, or that answered the quit line as still running, is
    // killed.
    ~CClient() override;

    // The operator's text when the program did not start because another program (another
    // installation's backup program, say) holds its control port.
    static QString PortTakenText(quint16 port);
    // The port the program is commanded on.
    quint16 ControlPort() const { return m_settings.port; }

    // GUI thread. Always true.
    bool StartBackup(bool bTimeRecord);
    // GUI thread. True when the line was handed to a connected socket.
    bool SendStart();
    bool SendPause();
    bool SendRestart();
    // GUI thread. False only when no process object is held; the state becomes 0 either way.
    bool QuitBackup();

signals:
    // Watchdog thread: the program still reports activity after the quit line.
    void sig_closebackupProcess();

public slots:
    void slot_sessionOpened();
    void slot_OnDataReceive();
    void slot_OnDisconnect();
    void slot_Finished(int exitCode, QProcess::ExitStatus exitStatus);
    void slot_closebackupProcess();

private:
    bool IsConnected() const;
    bool Connect();
    void CreateSocket();
    bool Write(const QByteArray& line);
    bool Send(int code);
    // Only our program file run by this user counts; a copy elsewhere does not.
    bool IsProgramRunning() const;
    void StartWatchdog();
    void StopWatchdog();
    static void WatchdogProc(void* arg);
    void ShowBox(const char* key);
    void ShowText(const QString& text);
    // Monotonic, so a clock step cannot kill early or never.
    static qint64 Now_ms();
    // GUI thread, m_mutex held: ends and drops the process object without reporting it.
    void ReleaseProcess();
    // GUI thread, at the controller's end: see the destructor.
    void EndStartedProgram();

    CGlobalContext& m_context;
    const CDataCenter& m_store;
    IBackupClientHost& m_host;
    const Settings m_settings;

    QTcpSocket* m_pSocket = nullptr;
    QProcess* m_pProcess = nullptr;
    QRecursiveMutex m_mutex;
    bool m_bQuit = false;
    bool m_bConnected = true;
    bool m_bAlreadyRun = false;
    // Replies are framed by line feed; bytes of an unfinished line wait here.
    QByteArray m_replyBuffer;

    CMyThread m_watchThread;
    std::atomic<bool> m_bStopWatch{false};
    std::atomic<qint64> m_nQuitTime_ms{0};
    std::mutex m_watchMutex;
    std::condition_variable m_watchWake;
};
