#pragma once

#include "BackupStatusFile.h"
#include "DEVICEINFO.h"
#include "VaultixDiskGuard.h"
#include "VaultixPlan.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class CNetSdkApi;
class CSdkManager;
class QThread;
class VaultixDeviceSession;

// Records the plan: every second it works out which channels are due (a regular period, or an
// alarm or motion period with the event under way or ended less than the plan's link time
// ago) and hands each device's session its channels; it keeps the disk within the plan's rules
// and writes what each channel is doing into the status file the record plan page reads.
// Recording begins once the recordings already in the record folder have been read, which a
// thread of their own does at start, so that the control port is answered meanwhile.
//
// Threads: the main thread's event loop. Each device session has a thread of its own; the
// device library's notices arrive on its threads and are passed on queued.
class VaultixRecorder : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTick_ms = 1000;
    static constexpr int kDiskCheck_s = 30;

    struct Settings
    {
        QString organisationDir;
        QString programDir;
        QString recordFolder;
        qint64 diskLimit_mib = 1024;
        VaultixDiskGuard::SpaceReader diskSpace;
    };

    explicit VaultixRecorder(Settings settings);
    ~VaultixRecorder() override;

    // Re-reads the plan and the devices; journal lines say what was read.
    void Reload();
    // Recording (the program's start state) or paused: a pause closes every file whole.
    void SetRecording(bool recording);
    // Closes every file whole and logs every device out.
    void Stop();

signals:
    void Journal(const QString& line);

private:
    struct Device
    {
        QThread* thread = nullptr;
        VaultixDeviceSession* session = nullptr;
    };
    // What the device library's notices carry back to the recorder: it gives no factory id.
    struct NoticeTarget
    {
        VaultixRecorder* recorder = nullptr;
        int fac = 0;
    };
    struct Trigger
    {
        bool active = false;
        qint64 until_ms = 0; // the moment the recording after the event ends
    };

    static void OnAlarm(int login, int alarmType, const unsigned char* states, int length, void* user);
    static void OnLinkLost(int login, int event, int detail, void* user);
    void TakeAlarm(int fac, int login, int alarmType, const QByteArray& states);
    void Tick();
    // Reads the record folder's recordings on a thread of its own; TakeRecordings takes them.
    void StartReadingRecordings();
    // Main thread, queued by the reading thread: joins it, then takes what it read.
    Q_INVOKABLE void TakeRecordings();
    void CheckDisk();
    VaultixDeviceSession* SessionFor(int devId);
    // The plan's packet length, or VAULTIX3_PACKET_S seconds when that is set.
    qint64 PacketLength_ms() const;
    // kDiskCheck_s, or VAULTIX3_DISK_CHECK_S seconds when that is set.
    static int DiskCheck_ms();
    void EndSession(int devId);
    // Drops the device's entries from the login table the library's notices are looked up in.
    void ForgetLoginsOf(int devId);
    void SetState(int devId, int channel, const QString& state, const QString& file);
    void WriteStatus();

    const Settings m_settings;
    std::unique_ptr<CSdkManager> m_sdks;
    VaultixPlan m_plan;
    QMap<int, DEVICEFIELDS> m_devices;
    QMap<int, Device> m_sessions;
    VaultixDiskGuard m_diskGuard;
    bool m_bRecording = false;
    bool m_bDiskOk = true;
    // (device id, channel, alarm kind) -> what the device last said.
    QHash<QString, Trigger> m_triggers;
    QMap<QPair<int, int>, BackupChannelStatus> m_status;
    std::optional<QList<BackupChannelStatus>> m_written;
    // How the last status reached the file when it could not replace it: each change is said.
    enum class StatusFailure { None, WrittenInPlace, NotWritten };
    StatusFailure m_statusFailure = StatusFailure::None;
    QElapsedTimer m_clock;
    QTimer m_tick;
    QTimer m_diskTimer;
    std::vector<std::unique_ptr<NoticeTarget>> m_noticeTargets;
    std::thread m_readThread;
    // Written by the reading thread, read only once it is joined: the join orders the hand-over.
    std::optional<VaultixDiskGuard::Recordings> m_readRecordings;
    std::atomic<bool> m_bStopReading{false};

    // The device library's threads look logins up here.
    mutable QMutex m_loginMutex;
    QHash<QPair<int, int>, int> m_deviceOfLogin; // (fac, login) -> device id
};
