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
#include "NotifyMessages.h"

#include <QDir>

#include <cstring>

namespace {

// Reported by GetColor for all four colour values when the channel has no worker or its colours
// can't be read.
constexpr int kNeutralColour = 64;

} // namespace

// Refuses with -1 when the channel has no worker or is recording already: a second start would
// overwrite the file name and start time that the first file's closing report needs. The lock
// spans both the check and the start, so two requests can't both pass the check.
int CRealPlayMdl::StartRecord(const Inner_Msg_Envelope_t& request)
{
    const RealPlayRecordMsg record = ReadMsg<RealPlayRecordMsg>(request);
    const QString key = MakeChannelKey(record.deviceId, record.channel);
    std::lock_guard<std::mutex> lock(m_tableMutex);
    CRealPlaySession* const session = FindSession(key);
    if (!session || session->IsRecording())
        return -1;
    const bool started = session->StartRecord(record.recordType);
    // Written on failure too, so a failed start leaves the channel marked as not recording.
    CDataCenter::GetInstance()->SetChannelRecording(key, started);
    if (!started)
        return -1;
    // Asked for after each successful start, because the watch's step returns false once it has
    // closed the recordings for a full disk, and a later recording needs watching again.
    m_pDiskWatch->Start();
    return AnswerDone(request);
}

int CRealPlayMdl::StopRecord(const Inner_Msg_Envelope_t& request)
{
    std::lock_guard<std::mutex> lock(m_tableMutex);
    const ChannelMsg record = ReadMsg<ChannelMsg>(request);
    CRealPlaySession* const session = FindSession(record.deviceId, record.channel);
    if (!session || !session->IsRecording())
        return -1;
    // Answered before the file is closed, so the requester's success answer goes out ahead of the
    // closed-file notification.
    AnswerDone(request);
    CloseRecording(*session, RECORD_STOPPED);
    return 0;
}

// The caller holds the table lock; m_tableMutex isn't recursive, so taking it again here would
// deadlock. The stop comes first because it sets the stop time that the report reads.
void CRealPlayMdl::CloseRecording(CRealPlaySession& session, int reason)
{
    session.StopRecord();
    ReportClosedRecording(session, reason);
}

void CRealPlayMdl::ReportClosedRecording(const CRealPlaySession& session, int reason)
{
    // Despite its name, this message goes out for each recording closed through here; the reason
    // field tells a requested stop, a packed file and a full disk apart. The details are read from
    // the worker, so the report must come before the next StartRecord replaces them.
    Notify(MSG_NOTIFY_DISK_FULL, [&](Inner_Msg_Envelope_t& notify) {
        RecordClosedMsg closed;
        closed.channel = session.GetChannel();
        closed.reason = reason;
        closed.deviceId = session.GetDeviceId();
        closed.begin_s = static_cast<int32_t>(session.GetRecordStartTime());
        closed.end_s = static_cast<int32_t>(session.GetRecordStopTime());
        WriteMsg(closed, notify);
        CopyFixedText(notify.szText1, session.GetRecordFileName().toUtf8().constData());
        CopyFixedText(notify.szText2, session.GetRecordFolder().toUtf8().constData());
    });
}

bool CRealPlayMdl::WatchRecordingDisk()
{
    const CGlobalContext* const context = CGlobalContext::GetInstance();
    int free_MiB = 0;
    const bool known = m_environment.freeSpace_MiB(context->m_strHandleRecordPath, &free_MiB);
    // A drive whose free space can't be read is treated as full. With the limit of 1 MiB, a
    // reading of 1 counts as full and a reading of 2 doesn't.
    if (!known || free_MiB <= kFreeSpaceFull_MiB) {
        // With m_bIsCover set, recording goes on and the user interface is told on each step that
        // finds the drive full; the packing below still runs. Without it, the recordings are
        // closed and the step ends with false.
        if (context->m_bIsCover) {
            Notify(MSG_NOTIFY_DISK_RECYCLE, [](Inner_Msg_Envelope_t&) {});
        } else {
            std::lock_guard<std::mutex> lock(m_tableMutex);
            for (const auto& entry : m_sessions) {
                if (!entry.second->IsRecording())
                    continue;
                // Cleared before the notification, so whoever reads it sees the channel stopped.
                CDataCenter::GetInstance()->SetChannelRecording(entry.first, false);
                CloseRecording(*entry.second, RECORD_DISK_FULL);
            }
            return false;
        }
    }
    // The interval is in minutes. With 30 it gives 1800 s: a file begun at second 10000 is left
    // alone at 11799 and closed at 11800.
    const qint64 interval_s = qint64(context->EffectiveHandlePackInterval()) * 60;
    const qint64 now_s = m_environment.clock_s();
    std::lock_guard<std::mutex> lock(m_tableMutex);
    for (const auto& entry : m_sessions) {
        CRealPlaySession& session = *entry.second;
        if (!session.IsRecording() || now_s - session.GetRecordStartTime() < interval_s)
            continue;
        // Closed and reported before the restart, since starting the next file replaces the name,
        // folder and start time in the worker.
        CloseRecording(session, RECORD_PACKED);
        // Passing -1 keeps the container type of the file just closed, so the parts of one
        // recording share a format.
        session.StartRecord(-1);
    }
    return true;
}

// The caller holds the table lock. Path and time are filled in before the picture is taken, so
// they are valid for the notification even when the capture fails.
int CRealPlayMdl::CaptureInto(CRealPlaySession& session, int captureKind, int pictureFormat, QString* path,
                              qint64* time_s)
{
    const CGlobalContext* const context = CGlobalContext::GetInstance();
    const QString folder = context->m_strPicturePath;
    QDir().mkpath(folder);
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(session.GetDeviceId()));
    QString deviceText;
    if (device) {
        // The file name carries the device's name, or its address when the name is empty. For an
        // unknown device the text stays empty and the capture is still tried.
        deviceText = QString::fromUtf8(FixedText(device->DevName));
        if (deviceText.isEmpty())
            deviceText = QString::fromUtf8(FixedText(device->Adress));
    }
    *time_s = m_environment.clock_s();
    const QString name =
        SnapshotFileName(captureKind, deviceText, session.GetChannel(), *time_s, context->m_nPictureType == 0);
    *path = FreeFilePath(folder, name);
    return session.CatchPic(*path, pictureFormat) ? 0 : -1;
}

void CRealPlayMdl::Capture(const Inner_Msg_Envelope_t& notify)
{
    const RealPlayCaptureMsg capture = ReadMsg<RealPlayCaptureMsg>(notify);
    const int deviceId = capture.deviceId;
    if (!IsDeviceLoggedIn(deviceId))
        return;
    const int captureKind = capture.captureKind;
    QString path;
    qint64 time_s = 0;
    // Stands when the channel has no worker: the notification still goes out, with -1, an empty
    // path and time 0. A device that isn't logged in gets no notification at all.
    int result = -1;
    std::lock_guard<std::mutex> lock(m_tableMutex);
    if (CRealPlaySession* const session = FindSession(deviceId, capture.channel))
        result = CaptureInto(*session, captureKind, capture.pictureFormat, &path, &time_s);
    Notify(MSG_NOTIFY_RECORD_FILE, [&](Inner_Msg_Envelope_t& message) {
        message.nResult = result;
        WriteMsg(PictureFileMsg{capture.channel, captureKind, deviceId, static_cast<int32_t>(time_s)}, message);
        CopyFixedText(message.szText1, path.toUtf8().constData());
    });
}

// Takes no lock, so the caller must hold the table lock. The alarm type doubles as the capture
// kind in both the file name and the notification, and the picture format comes from the global
// settings because there is no request to name one.
void CRealPlayMdl::CaptureOnOpen(CRealPlaySession& session, int alarmType)
{
    QString path;
    qint64 time_s = 0;
    const int result = CaptureInto(session, alarmType, CGlobalContext::GetInstance()->m_nPictureType, &path, &time_s);
    Notify(MSG_NOTIFY_RECORD_FILE, [&](Inner_Msg_Envelope_t& message) {
        message.nResult = result;
        WriteMsg(PictureFileMsg{session.GetChannel(), alarmType, session.GetDeviceId(), static_cast<int32_t>(time_s)},
                 message);
        CopyFixedText(message.szText1, path.toUtf8().constData());
    });
}

void CRealPlayMdl::SetSound(const Inner_Msg_Envelope_t& notify, bool on)
{
    std::lock_guard<std::mutex> lock(m_tableMutex);
    const RealPlaySoundMsg sound = ReadMsg<RealPlaySoundMsg>(notify);
    CRealPlaySession* const session = FindSession(sound.deviceId, sound.channel);
    if (!session)
        return;
    if (on)
        session->OpenSound(sound.noDeviceAudio);
    else
        session->CloseSound();
}

void CRealPlayMdl::SetColor(const Inner_Msg_Envelope_t& notify)
{
    const RealPlayColorMsg colour = ReadMsg<RealPlayColorMsg>(notify);
    std::lock_guard<std::mutex> lock(m_tableMutex);
    // Brightness and contrast come from the message view, while saturation and hue are taken from
    // the envelope's nOrigKey and nSeq.
    if (CRealPlaySession* const session = FindSession(colour.deviceId, colour.channel))
        session->SetColor(colour.brightness, colour.contrast, notify.nOrigKey, notify.nSeq);
}

void CRealPlayMdl::GetColor(const Inner_Msg_Envelope_t& notify)
{
    const ChannelMsg channel = ReadMsg<ChannelMsg>(notify);
    int colour[4] = {kNeutralColour, kNeutralColour, kNeutralColour, kNeutralColour};
    {
        // The lock covers just the reading; it is released before the notification is sent.
        std::lock_guard<std::mutex> lock(m_tableMutex);
        CRealPlaySession* const session = FindSession(channel.deviceId, channel.channel);
        // Fills all four again, because a failed read may have changed some of them already.
        if (!session || !session->GetColor(&colour[0], &colour[1], &colour[2], &colour[3]))
            std::fill(std::begin(colour), std::end(colour), kNeutralColour);
    }
    NotifyView(MSG_NOTIFY_COLOR,
               ColorMsg{channel.channel, colour[0], colour[1], colour[2], channel.deviceId, colour[3]});
}

void CRealPlayMdl::SetVolume(const Inner_Msg_Envelope_t& notify)
{
    const RealPlayVolumeMsg volume = ReadMsg<RealPlayVolumeMsg>(notify);
    std::lock_guard<std::mutex> lock(m_tableMutex);
    if (CRealPlaySession* const session = FindSession(volume.deviceId, volume.channel))
        session->SetVolume(volume.volume);
}

void CRealPlayMdl::GetVolume(const Inner_Msg_Envelope_t& notify)
{
    const ChannelMsg channel = ReadMsg<ChannelMsg>(notify);
    int level = 0;
    {
        std::lock_guard<std::mutex> lock(m_tableMutex);
        CRealPlaySession* const session = FindSession(channel.deviceId, channel.channel);
        // Level 0 is the answer when there is no worker or its volume can't be read, so the asker
        // gets a reply either way.
        if (!session || !session->GetVolume(&level))
            level = 0;
    }
    NotifyView(MSG_NOTIFY_VOLUME, RealPlayVolumeMsg{channel.channel, level, channel.deviceId});
}

void CRealPlayMdl::Draw(const Inner_Msg_Envelope_t& notify, bool region)
{
    int first[2] = {};
    int second[2] = {};
    // The two text fields carry raw integers here, not text: the first x and y in szText1, the
    // second x and y in szText2. Copying the bytes avoids reading an int through a char array that
    // may not be aligned for it.
    std::memcpy(first, notify.szText1, sizeof(first));
    std::memcpy(second, notify.szText2, sizeof(second));
    const RealPlayDrawMsg draw = ReadMsg<RealPlayDrawMsg>(notify);
    QWidget* const widget = CHandleRegistry::Resolve<QWidget>(draw.wndKey);
    std::lock_guard<std::mutex> lock(m_tableMutex);
    CRealPlaySession* const session = FindSession(draw.deviceId, draw.channel);
    if (!session)
        return;
    // Both calls take the same two corner points; the enable flag matters to the display region
    // alone.
    if (region)
        session->SetDisplayRegion(widget, first[0], first[1], second[0], second[1], draw.enable);
    else
        session->DrawRect(widget, first[0], first[1], second[0], second[1]);
}
