// The live-view module's recording, snapshots, sound, colour, volume and drawing.
#include "CRealPlayMdl.h"

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CHandleRegistry.h"
#include "CPeriodicThread.h"
#include "CRealPlaySession.h"
#include "CaptureFileNames.h"
#include "ChannelKey.h"
#include "DeviceRef.h"
#include "FixedText.h"

#include <QDir>

#include <cstring>

namespace {

constexpr int kNeutralColour = 64;
// Reasons of a closed recording file (notification 12).
constexpr int kReasonPacked = 1;
constexpr int kReasonDiskFull = 2;

} // namespace

int CRealPlayMdl::StartRecord(const Inner_Msg_Envelope_t& request)
{
    const QString key = MakeChannelKey(request.nParam[6], request.nParam[0]);
    std::lock_guard<std::mutex> lock(m_tableMutex);
    CRealPlaySession* const session = FindSession(key);
    if (!session || session->IsRecording())
        return -1;
    const bool started = session->StartRecord(request.nParam[1]);
    CDataCenter::GetInstance()->SetChannelRecording(key, started);
    if (!started)
        return -1;
    m_pDiskWatch->Start();
    return AnswerDone(request);
}

int CRealPlayMdl::StopRecord(const Inner_Msg_Envelope_t& request)
{
    std::lock_guard<std::mutex> lock(m_tableMutex);
    CRealPlaySession* const session = FindSession(request.nParam[6], request.nParam[0]);
    if (!session || !session->IsRecording())
        return -1;
    AnswerDone(request);
    CloseRecording(*session, 0);
    return 0;
}

void CRealPlayMdl::CloseRecording(CRealPlaySession& session, int reason)
{
    session.StopRecord();
    ReportClosedRecording(session, reason);
}

void CRealPlayMdl::ReportClosedRecording(const CRealPlaySession& session, int reason)
{
    Notify(MSG_NOTIFY_DISK_FULL, [&](Inner_Msg_Envelope_t& notify) {
        notify.nParam[0] = session.GetChannel();
        notify.nParam[1] = reason;
        notify.nParam[6] = session.GetDeviceId();
        notify.nParam[7] = static_cast<int32_t>(session.GetRecordStartTime());
        notify.nParam[8] = static_cast<int32_t>(session.GetRecordStopTime());
        CopyFixedUtf8(notify.szText1, session.GetRecordFileName().toUtf8().constData());
        CopyFixedUtf8(notify.szText2, session.GetRecordFolder().toUtf8().constData());
    });
}

bool CRealPlayMdl::WatchRecordingDisk()
{
    const CGlobalContext* const context = CGlobalContext::GetInstance();
    int free_MiB = 0;
    const bool known = m_environment.freeSpace_MiB(context->m_strHandleRecordPath, &free_MiB);
    if (!known || free_MiB <= kFreeSpaceFull_MiB) {
        if (context->m_bIsCover) {
            Notify(MSG_NOTIFY_DISK_RECYCLE, [](Inner_Msg_Envelope_t&) {});
        } else {
            std::lock_guard<std::mutex> lock(m_tableMutex);
            for (const auto& entry : m_sessions) {
                if (!entry.second->IsRecording())
                    continue;
                CloseRecording(*entry.second, kReasonDiskFull);
                CDataCenter::GetInstance()->SetChannelRecording(entry.first, false);
            }
            return false;
        }
    }
    const qint64 interval_s = qint64(context->EffectiveHandlePackInterval()) * 60;
    const qint64 now_s = m_environment.clock_s();
    std::lock_guard<std::mutex> lock(m_tableMutex);
    for (const auto& entry : m_sessions) {
        CRealPlaySession& session = *entry.second;
        if (!session.IsRecording() || now_s - session.GetRecordStartTime() < interval_s)
            continue;
        CloseRecording(session, kReasonPacked);
        session.StartRecord(-1);
    }
    return true;
}

int CRealPlayMdl::CaptureInto(CRealPlaySession& session, int captureKind, int pictureFormat, QString* path,
                              qint64* time_s)
{
    const CGlobalContext* const context = CGlobalContext::GetInstance();
    const QString folder = context->m_strPicturePath;
    QDir().mkpath(folder);
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(session.GetDeviceId()));
    QString deviceText;
    if (device) {
        deviceText = QString::fromUtf8(FixedText(device->DevName));
        if (deviceText.isEmpty())
            deviceText = QString::fromUtf8(FixedText(device->Adress));
    }
    *time_s = m_environment.clock_s();
    const QString name = SnapshotFileName(captureKind, deviceText, session.GetChannel(), *time_s,
                                          context->m_nPictureType == 0);
    *path = FreeFilePath(folder, name);
    return session.CatchPic(*path, pictureFormat) ? 0 : -1;
}

void CRealPlayMdl::Capture(const Inner_Msg_Envelope_t& notify)
{
    const int deviceId = notify.nParam[6];
    if (!IsDeviceLoggedIn(deviceId))
        return;
    const int captureKind = notify.nParam[1];
    QString path;
    qint64 time_s = 0;
    int result = -1;
    std::lock_guard<std::mutex> lock(m_tableMutex);
    if (CRealPlaySession* const session = FindSession(deviceId, notify.nParam[0]))
        result = CaptureInto(*session, captureKind, notify.nParam[7], &path, &time_s);
    Notify(MSG_NOTIFY_RECORD_FILE, [&](Inner_Msg_Envelope_t& message) {
        message.nResult = result;
        message.nParam[0] = notify.nParam[0];
        message.nParam[1] = captureKind;
        message.nParam[6] = deviceId;
        message.nParam[7] = static_cast<int32_t>(time_s);
        CopyFixedUtf8(message.szText1, path.toUtf8().constData());
    });
}

void CRealPlayMdl::CaptureOnOpen(CRealPlaySession& session, int alarmType)
{
    QString path;
    qint64 time_s = 0;
    const int result = CaptureInto(session, alarmType, CGlobalContext::GetInstance()->m_nPictureType, &path, &time_s);
    Notify(MSG_NOTIFY_RECORD_FILE, [&](Inner_Msg_Envelope_t& message) {
        message.nResult = result;
        message.nParam[0] = session.GetChannel();
        message.nParam[1] = alarmType;
        message.nParam[6] = session.GetDeviceId();
        message.nParam[7] = static_cast<int32_t>(time_s);
        CopyFixedUtf8(message.szText1, path.toUtf8().constData());
    });
}

void CRealPlayMdl::SetSound(const Inner_Msg_Envelope_t& notify, bool on)
{
    std::lock_guard<std::mutex> lock(m_tableMutex);
    CRealPlaySession* const session = FindSession(notify.nParam[6], notify.nParam[0]);
    if (!session)
        return;
    if (on)
        session->OpenSound(notify.nParam[1]);
    else
        session->CloseSound();
}

void CRealPlayMdl::SetColor(const Inner_Msg_Envelope_t& notify)
{
    std::lock_guard<std::mutex> lock(m_tableMutex);
    if (CRealPlaySession* const session = FindSession(notify.nParam[6], notify.nParam[0]))
        session->SetColor(notify.nParam[1], notify.nParam[2], notify.nOrigKey, notify.nSeq);
}

void CRealPlayMdl::GetColor(const Inner_Msg_Envelope_t& notify)
{
    int colour[4] = {kNeutralColour, kNeutralColour, kNeutralColour, kNeutralColour};
    {
        std::lock_guard<std::mutex> lock(m_tableMutex);
        CRealPlaySession* const session = FindSession(notify.nParam[6], notify.nParam[0]);
        if (!session || !session->GetColor(&colour[0], &colour[1], &colour[2], &colour[3]))
            std::fill(std::begin(colour), std::end(colour), kNeutralColour);
    }
    Notify(MSG_NOTIFY_COLOR, [&](Inner_Msg_Envelope_t& message) {
        message.nParam[0] = notify.nParam[0];
        message.nParam[1] = colour[0];
        message.nParam[2] = colour[1];
        message.nParam[3] = colour[2];
        message.nParam[7] = colour[3];
        message.nParam[6] = notify.nParam[6];
    });
}

void CRealPlayMdl::SetVolume(const Inner_Msg_Envelope_t& notify)
{
    std::lock_guard<std::mutex> lock(m_tableMutex);
    if (CRealPlaySession* const session = FindSession(notify.nParam[6], notify.nParam[0]))
        session->SetVolume(notify.nParam[1]);
}

void CRealPlayMdl::GetVolume(const Inner_Msg_Envelope_t& notify)
{
    int level = 0;
    {
        std::lock_guard<std::mutex> lock(m_tableMutex);
        CRealPlaySession* const session = FindSession(notify.nParam[6], notify.nParam[0]);
        if (!session || !session->GetVolume(&level))
            level = 0;
    }
    NotifyChannel(MSG_NOTIFY_VOLUME, notify.nParam[6], notify.nParam[0], level);
}

void CRealPlayMdl::Draw(const Inner_Msg_Envelope_t& notify, bool region)
{
    int first[2] = {};
    int second[2] = {};
    std::memcpy(first, notify.szText1, sizeof(first));
    std::memcpy(second, notify.szText2, sizeof(second));
    QWidget* const widget = CHandleRegistry::Resolve<QWidget>(notify.nParam[4]);
    std::lock_guard<std::mutex> lock(m_tableMutex);
    CRealPlaySession* const session = FindSession(notify.nParam[6], notify.nParam[0]);
    if (!session)
        return;
    if (region)
        session->SetDisplayRegion(widget, first[0], first[1], second[0], second[1], notify.nParam[2] != 0);
    else
        session->DrawRect(widget, first[0], first[1], second[0], second[1]);
}
