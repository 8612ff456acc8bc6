#include "VaultixRecorder.h"

#include "AlarmEvent.h"
#include "CNetSdkApi.h"
#include "CSdkManager.h"
#include "FixedText.h"
#include "NetSdkCallbacks.h"
#include "VaultixDeviceBook.h"
#include "VaultixDeviceSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

namespace {
// Kinds of Brav_SetMessageCallback.
constexpr int kAlarmNotices = 0;
constexpr int kLinkNotices = 3;

QString TriggerKey(int devId, int channel, int kind)
{
    return QStringLiteral("%1:%2:%3").arg(devId).arg(channel).arg(kind);
}

// The plan's kind that an alarm type starts, 0 for the types the plan does not record on.
int PlanKindOfAlarm(int alarmType)
{
    switch (alarmType) {
    case ALARM_INPUT:
        return VaultixPlan::kAlarm;
    case ALARM_MOTION:
        return VaultixPlan::kMotion;
    default:
        return 0;
    }
}
} // namespace

VaultixRecorder::VaultixRecorder(Settings settings)
    : m_settings(std::move(settings))
    , m_sdks(std::make_unique<CSdkManager>([dir = m_settings.programDir] { return dir; }))
    , m_plan(m_settings.organisationDir)
    , m_diskGuard(m_settings.recordFolder, m_settings.diskLimit_mib, m_settings.diskSpace)
{
    m_clock.start();
    m_sdks->Init();
    for (CNetSdkApi* sdk = m_sdks->FirstNetSdk(); sdk; sdk = m_sdks->NextNetSdk()) {
        auto target = std::make_unique<NoticeTarget>(NoticeTarget{this, sdk->GetFactoryId()});
        sdk->Brav_SetMessageCallback(kAlarmNotices, reinterpret_cast<void*>(&VaultixRecorder::OnAlarm), target.get());
        sdk->Brav_SetMessageCallback(kLinkNotices, reinterpret_cast<void*>(&VaultixRecorder::OnLinkLost), target.get());
        m_noticeTargets.push_back(std::move(target));
    }
    m_tick.setInterval(kTick_ms);
    connect(&m_tick, &QTimer::timeout, this, &VaultixRecorder::Tick);
    m_diskTimer.setInterval(DiskCheck_ms());
    connect(&m_diskTimer, &QTimer::timeout, this, &VaultixRecorder::CheckDisk);
}

VaultixRecorder::~VaultixRecorder()
{
    Stop();
    for (CNetSdkApi* sdk = m_sdks->FirstNetSdk(); sdk; sdk = m_sdks->NextNetSdk()) {
        sdk->Brav_SetMessageCallback(kAlarmNotices, nullptr, nullptr);
        sdk->Brav_SetMessageCallback(kLinkNotices, nullptr, nullptr);
    }
}

void VaultixRecorder::Reload()
{
    for (const QString& line : m_plan.Load())
        emit Journal(line);
    QStringList journal;
    const QMap<int, DEVICEFIELDS> devices =
        ReadDeviceBook(m_settings.organisationDir + QStringLiteral("/data.xml"), &journal);
    // A session whose device is gone or reached another way starts again; the others go on
    // without a break in their files.
    for (const int devId : m_sessions.keys())
        if (!devices.contains(devId) || !SameDeviceLink(devices[devId], m_devices[devId]))
            EndSession(devId);
    m_devices = devices;
    for (const Device& device : std::as_const(m_sessions))
        QMetaObject::invokeMethod(device.session, "SetPacketLength", Qt::QueuedConnection,
                                  Q_ARG(qint64, PacketLength_ms()));
    for (const QString& line : std::as_const(journal))
        emit Journal(line);
    for (const QString& line : m_plan.DueLines(QDateTime::currentDateTime()))
        emit Journal(line);
    if (!m_tick.isActive()) {
        QDir().mkpath(m_settings.recordFolder);
        m_tick.start();
        if (m_diskGuard.KnowsRecordings()) {
            m_diskTimer.start();
            CheckDisk();
        } else if (!m_readThread.joinable()) {
            StartReadingRecordings();
        }
    }
    Tick();
}

void VaultixRecorder::StartReadingRecordings()
{
    m_bStopReading = false;
    m_readRecordings.reset();
    // The call is queued by name: nothing the thread made travels through the event queue, whose
    // ordering a race detector cannot see.
    m_readThread = std::thread([this, folder = m_settings.recordFolder] {
        m_readRecordings = VaultixDiskGuard::ReadRecordings(folder, m_bStopReading);
        if (!m_bStopReading)
            QMetaObject::invokeMethod(this, "TakeRecordings", Qt::QueuedConnection);
    });
}

void VaultixRecorder::TakeRecordings()
{
    if (m_readThread.joinable())
        m_readThread.join();
    if (!m_readRecordings)
        return; // taken already: the call of a reading that Stop ended
    m_diskGuard.SetRecordings(std::move(*m_readRecordings));
    m_readRecordings.reset();
    emit Journal(QStringLiteral("recordings %1 kept (%2 MiB)")
                     .arg(m_diskGuard.RecordingCount())
                     .arg(m_diskGuard.RecordingBytes() >> 20));
    if (!m_tick.isActive())
        return; // stopped meanwhile
    m_diskTimer.start();
    CheckDisk();
    Tick();
}

void VaultixRecorder::SetRecording(bool recording)
{
    m_bRecording = recording;
    if (m_tick.isActive())
        Tick();
}

void VaultixRecorder::Stop()
{
    m_tick.stop();
    m_diskTimer.stop();
    m_bStopReading = true;
    if (m_readThread.joinable())
        m_readThread.join();
    for (const int devId : m_sessions.keys())
        EndSession(devId);
    // The sessions' last journal lines (their files closed) come before whatever follows.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    for (auto& status : m_status) {
        status.state = QString::fromLatin1(kBackupStateIdle);
        status.file.clear();
    }
    WriteStatus();
}

void VaultixRecorder::Tick()
{
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 now_ms = m_clock.elapsed();
    struct Wish
    {
        QSet<int> channels;
        bool armed = false;
    };
    QMap<int, Wish> wishes;
    QSet<QPair<int, int>> planned;
    for (const VaultixPlan::DueChannel& due : m_plan.ChannelsAt(now)) {
        const int devId = due.channel.devId;
        const int channel = due.channel.channelNo;
        planned.insert({devId, channel});
        const auto device = m_devices.constFind(devId);
        BackupChannelStatus& status = m_status[{devId, channel}];
        status.devId = devId;
        status.channel = channel;
        status.label = QStringLiteral("%1:%2")
                           .arg(device == m_devices.cend() ? QString::number(devId)
                                                           : QString::fromUtf8(FixedText(device->DevName)))
                           .arg(channel + 1);
        if (device == m_devices.cend() || !m_sdks->GetNetSdk(device->DevFac)) {
            status.state = QString::fromLatin1(kBackupStateNoDevice);
            continue;
        }
        if (due.kinds == 0 || !m_bRecording || !m_bDiskOk) {
            status.state = QString::fromLatin1(due.kinds == 0  ? kBackupStateIdle
                                               : !m_bRecording ? kBackupStatePaused
                                                               : kBackupStateDiskFull);
            status.file.clear();
            continue;
        }
        bool wanted = (due.kinds & VaultixPlan::kRegular) != 0;
        for (const int kind : {int(VaultixPlan::kAlarm), int(VaultixPlan::kMotion)}) {
            if (!(due.kinds & kind))
                continue;
            const Trigger trigger = m_triggers.value(TriggerKey(devId, channel, kind));
            wanted = wanted || trigger.active || now_ms < trigger.until_ms;
        }
        Wish& wish = wishes[devId];
        wish.armed = wish.armed || (due.kinds & (VaultixPlan::kAlarm | VaultixPlan::kMotion));
        const bool sessionSays = status.state == QLatin1String(kBackupStateRecording) ||
                                 status.state == QLatin1String(kBackupStateConnecting) ||
                                 status.state == QLatin1String(kBackupStateLost);
        if (wanted) {
            wish.channels.insert(channel);
            if (!sessionSays)
                status.state = QString::fromLatin1(kBackupStateConnecting);
        } else {
            status.state = QString::fromLatin1(kBackupStateArmed);
            status.file.clear();
        }
    }
    // Channels no longer in the plan go.
    for (auto it = m_status.begin(); it != m_status.end();)
        it = planned.contains(it.key()) ? std::next(it) : m_status.erase(it);
    for (const int devId : m_sessions.keys())
        if (!wishes.contains(devId))
            m_sessions[devId].session->Want({}, false);
    // A device has a wish only with a channel wanted or armed for its events; nothing is recorded
    // before the disk's rules know the recordings kept.
    if (m_diskGuard.KnowsRecordings())
        for (auto it = wishes.cbegin(); it != wishes.cend(); ++it)
            SessionFor(it.key())->Want(it->channels, it->armed);
    WriteStatus();
}

VaultixDeviceSession* VaultixRecorder::SessionFor(int devId)
{
    if (m_sessions.contains(devId))
        return m_sessions[devId].session;
    const DEVICEFIELDS& device = m_devices[devId];
    VaultixDeviceSession::Settings settings;
    settings.recordFolder = m_settings.recordFolder;
    settings.packet_ms = PacketLength_ms();
    auto* session = new VaultixDeviceSession(device, m_sdks->GetNetSdk(device.DevFac), settings);
    auto* thread = new QThread(this);
    thread->setObjectName(QStringLiteral("vaultix-dev%1").arg(devId));
    session->moveToThread(thread);
    connect(session, &VaultixDeviceSession::Journal, this, &VaultixRecorder::Journal);
    connect(session, &VaultixDeviceSession::RecordingFinished, this,
            [this](const QString& path) { m_diskGuard.AddRecording(path); });
    connect(session, &VaultixDeviceSession::ChannelState, this, &VaultixRecorder::SetState);
    connect(session, &VaultixDeviceSession::LoginChanged, this, [this, fac = device.DevFac](int id, int login) {
        ForgetLoginsOf(id);
        if (login != 0) {
            QMutexLocker lock(&m_loginMutex);
            m_deviceOfLogin.insert({fac, login}, id);
        }
    });
    thread->start();
    m_sessions.insert(devId, {thread, session});
    return session;
}

int VaultixRecorder::DiskCheck_ms()
{
    if (const int check_s = qEnvironmentVariableIntValue("VAULTIX3_DISK_CHECK_S"); check_s > 0)
        return check_s * 1000;
    return kDiskCheck_s * 1000;
}

qint64 VaultixRecorder::PacketLength_ms() const
{
    if (const int packet_s = qEnvironmentVariableIntValue("VAULTIX3_PACKET_S"); packet_s > 0)
        return qint64(packet_s) * 1000;
    return qint64(m_plan.PacketTime_min()) * 60 * 1000;
}

void VaultixRecorder::EndSession(int devId)
{
    const Device device = m_sessions.take(devId);
    if (!device.session)
        return;
    // Blocking: every file is whole before the program goes on (or exits).
    QMetaObject::invokeMethod(device.session, &VaultixDeviceSession::Shutdown, Qt::BlockingQueuedConnection);
    // The session goes on its own thread as that ends, so no other thread touches it after it.
    device.session->deleteLater();
    device.thread->quit();
    device.thread->wait();
    delete device.thread;
    ForgetLoginsOf(devId);
}

void VaultixRecorder::ForgetLoginsOf(int devId)
{
    QMutexLocker lock(&m_loginMutex);
    for (auto it = m_deviceOfLogin.begin(); it != m_deviceOfLogin.end();)
        it = it.value() == devId ? m_deviceOfLogin.erase(it) : std::next(it);
}

void VaultixRecorder::SetState(int devId, int channel, const QString& state, const QString& file)
{
    const auto it = m_status.find({devId, channel});
    if (it == m_status.end())
        return; // the channel left the plan meanwhile
    it->state = state;
    it->file = file;
    WriteStatus();
}

void VaultixRecorder::WriteStatus()
{
    const QList<BackupChannelStatus> status = m_status.values();
    // Written at least once a run, so a file left by an earlier run never stands.
    if (m_written && status == *m_written)
        return;
    const QString path = BackupStatusFilePath(m_settings.recordFolder);
    QString why;
    if (WriteBackupStatus(path, status, &why)) {
        if (m_statusFailure != StatusFailure::None)
            emit Journal(QStringLiteral("status %1 written again").arg(path));
        m_statusFailure = StatusFailure::None;
        m_written = status;
        return;
    }
    // The old file stays. On a full disk the new one has no room, but the stop it says (no file
    // named) is shorter than the recording it replaces, so it fits in the old file's own bytes:
    // the page learns of the stop as it does on a disk that the rules judged full.
    QString inPlaceWhy;
    const bool inPlace = RewriteBackupStatusInPlace(path, status, &inPlaceWhy);
    const StatusFailure failure = inPlace ? StatusFailure::WrittenInPlace : StatusFailure::NotWritten;
    if (failure != m_statusFailure)
        emit Journal(
            inPlace ? QStringLiteral("status %1 cannot be replaced (%2); written over its old bytes").arg(path, why)
                    : QStringLiteral("status %1 cannot be written (%2; over its old bytes: %3); it says "
                                     "what it said before")
                          .arg(path, why, inPlaceWhy));
    m_statusFailure = failure;
    if (inPlace)
        m_written = status;
}

void VaultixRecorder::CheckDisk()
{
    QSet<QString> open;
    for (const BackupChannelStatus& status : std::as_const(m_status))
        if (!status.file.isEmpty())
            open.insert(QDir::cleanPath(QFileInfo(status.file).absoluteFilePath()));
    QStringList journal;
    const bool ok =
        m_diskGuard.Check(QDateTime::currentDateTime(), m_plan.ReserveTime_days(), m_plan.Cover(), open, &journal);
    for (const QString& line : std::as_const(journal))
        emit Journal(line);
    if (ok != m_bDiskOk) {
        m_bDiskOk = ok;
        Tick();
    }
}

void VaultixRecorder::OnAlarm(int login, int alarmType, const unsigned char* states, int length, void* user)
{
    const auto* target = static_cast<NoticeTarget*>(user);
    if (!target || !states || length <= 0)
        return;
    const QByteArray copy(reinterpret_cast<const char*>(states), length);
    VaultixRecorder* recorder = target->recorder;
    const int fac = target->fac;
    QMetaObject::invokeMethod(
        recorder, [=] { recorder->TakeAlarm(fac, login, alarmType, copy); }, Qt::QueuedConnection);
}

void VaultixRecorder::OnLinkLost(int login, int, int, void* user)
{
    const auto* target = static_cast<NoticeTarget*>(user);
    if (!target)
        return;
    VaultixRecorder* recorder = target->recorder;
    QMutexLocker lock(&recorder->m_loginMutex);
    const int devId = recorder->m_deviceOfLogin.value({target->fac, login});
    if (devId == 0)
        return;
    // The session may end before the notice arrives: it is looked up again on the main thread.
    QMetaObject::invokeMethod(
        recorder,
        [recorder, devId, login] {
            if (recorder->m_sessions.contains(devId))
                QMetaObject::invokeMethod(recorder->m_sessions[devId].session, "OnLinkLost", Qt::QueuedConnection,
                                          Q_ARG(int, login));
        },
        Qt::QueuedConnection);
}

void VaultixRecorder::TakeAlarm(int fac, int login, int alarmType, const QByteArray& states)
{
    const int kind = PlanKindOfAlarm(alarmType);
    int devId = 0;
    {
        QMutexLocker lock(&m_loginMutex);
        devId = m_deviceOfLogin.value({fac, login});
    }
    if (kind == 0 || devId == 0)
        return;
    const qint64 now_ms = m_clock.elapsed();
    for (int channel = 0; channel < states.size(); ++channel) {
        Trigger& trigger = m_triggers[TriggerKey(devId, channel, kind)];
        const bool active = states[channel] != 0;
        if (trigger.active && !active)
            trigger.until_ms = now_ms + qint64(m_plan.LinkPacketTime_min()) * 60 * 1000;
        if (active && !trigger.active)
            emit Journal(QStringLiteral("%1 on %2:%3")
                             .arg(kind == VaultixPlan::kMotion ? QStringLiteral("motion") : QStringLiteral("alarm"))
                             .arg(devId)
                             .arg(channel + 1));
        trigger.active = active;
    }
    Tick();
}
