/*
 * Runs one device channel's picture: it ties a network SDK stream to a decode channel that draws
 * into one or more windows, and records, captures and adjusts that picture. Starting reserves a
 * decode channel, attaches the window and opens decoding before the SDK is asked for data; the SDK
 * then calls back with packets, which go into the decoder. Instant playback takes over the same
 * decode path, with m_nInstant deciding which callback's data is accepted, and live view is
 * started again when it ends. SDK callbacks and the position thread run beside the caller, so the
 * decode channel number is swapped atomically. The caller must serialise the other operations.
 */
#include "CRealPlaySession.h"

#include "CDataCenter.h"
#include "CDecodeChannel.h"
#include "CDecodeManager.h"
#include "CGlobalContext.h"
#include "CHandleRegistry.h"
#include "CNetSdkApi.h"
#include "CPeriodicThread.h"
#include "CSdkManager.h"
#include "CaptureFileNames.h"
#include "DecodeParam.h"
#include "DeviceRef.h"
#include "IReplayOwner.h"

#include <QDateTime>
#include <QDir>

#include <mutex>

namespace {

// Query code for the decoder's picture time, which QueryPlayTime receives as six integers.
constexpr int kQueryPictureTime = 1;
// Decoder volume per user level: level 10 gives 65530, which still fits the 16 bits GetVolume
// reads back.
constexpr int kVolumeStep = 6553;
constexpr int kMaxVolumeLevel = 10;

// Allocation and reservation of a live decode channel happen as one step across all workers.
std::mutex g_decodeAllocMutex;

DeviceRef TakeDevice(int deviceId)
{
    return DeviceRef(CDataCenter::GetInstance()->GetDevice(deviceId));
}

// Container 1 is AVI and 2 is MP4; any other value, 0 included, means a raw stream file.
QString RecordExtension(int container)
{
    if (container == 1)
        return QStringLiteral(".avi");
    if (container == 2)
        return QStringLiteral(".mp4");
    return QStringLiteral(".h264");
}

} // namespace

CRealPlaySession::CRealPlaySession(int deviceId, int channel, const RealPlayEnvironment& environment)
    : m_environment(environment)
    , m_nDeviceId(deviceId)
    , m_nChannel(channel)
    , m_pPositionThread(std::make_unique<CPeriodicThread>(
          [this] { return ReportReplayPosition(); }, environment.replayPositionPeriod_ms, CPeriodicThread::StepFirst))
{
    // Started in the body, when all members are initialised, because its step reads them from
    // another thread.
    m_pPositionThread->Start();
}

CRealPlaySession::~CRealPlaySession()
{
    // The position thread reads the decode channel: it ends before the channel is given back.
    m_pPositionThread->Stop();
    if (m_nSdkHandle != 0)
        StopRealPlay(nullptr, 0);
}

// The number is read once into a local, since another thread may set it to -1 between the check
// and the use. Null means that no decode channel is reserved.
CDecodeChannel* CRealPlaySession::DecodeChannel() const
{
    const int number = m_nDecodeChannel;
    return number < 0 ? nullptr : m_environment.decodeManager->GetChannel(number);
}

// Stricter than DecodeChannel: the channel must also be open. Adding windows, colours, drawing and
// the picture time query go through here.
CDecodeChannel* CRealPlaySession::OpenDecodeChannel() const
{
    CDecodeChannel* const decode = DecodeChannel();
    return decode && decode->m_bOpen ? decode : nullptr;
}

CNetSdkApi* CRealPlaySession::NetSdk() const
{
    return m_environment.sdkManager->GetNetSdk(m_nFac);
}

bool CRealPlaySession::ReserveDecodeChannel()
{
    // Finding a free channel and marking it taken must be one step; otherwise two workers could be
    // given the same number.
    std::lock_guard<std::mutex> lock(g_decodeAllocMutex);
    int number = -1;
    if (m_environment.decodeManager->AllocChannel(&number) != 0)
        return false;
    m_environment.decodeManager->SetChannelFree(number, false);
    m_nDecodeChannel = number;
    return true;
}

void CRealPlaySession::FreeDecodeChannel()
{
    // The exchange takes the number and clears it in one step, so a second call finds -1 and can't
    // free a channel that another worker has reserved since.
    const int number = m_nDecodeChannel.exchange(-1);
    if (number >= 0)
        m_environment.decodeManager->SetChannelFree(number, true);
}

// Attaches the window, opens the stream, then starts drawing. On failure an opened stream is
// closed again, but the window stays attached and the channel reserved: the callers remove and
// free them.
bool CRealPlaySession::StartDecoding(CDecodeChannel* decode, int32_t windowKey, WId handle, int kind, bool live)
{
    // An optional hook from the environment, run before the window is attached.
    if (m_environment.windowAttaching)
        m_environment.windowAttaching();
    if (!decode->AddWindowByKey(windowKey, handle, kind))
        return false;
    if (!decode->OpenStreamEx(decode->GetPort(), m_nFac, live))
        return false;
    if (decode->StartPlay(decode->GetPort(), handle))
        return true;
    decode->CloseStream(decode->GetPort());
    return false;
}

// Returns 0 on success, kStartFailed when decoding can't be set up, or the SDK's error code when
// it refuses the stream.
int CRealPlaySession::StartRealPlay(int32_t windowKey, WId handle, int /*unused*/, int kind)
{
    // Cleared before the SDK is asked, because LiveDataCallback drops packets while it is set.
    m_nInstant = 0;
    if (!ReserveDecodeChannel())
        return kStartFailed;
    const DeviceRef device = TakeDevice(m_nDeviceId);
    CDecodeChannel* const decode = DecodeChannel();
    // The SDK is looked up by m_nFac, so the device's values must be stored before NetSdk is
    // called.
    if (device) {
        m_nFac = device->DevFac;
        m_nLoginHandle = device->LoginHandle;
    }
    CNetSdkApi* const netSdk = device ? NetSdk() : nullptr;
    if (!netSdk || !decode || !StartDecoding(decode, windowKey, handle, kind, true)) {
        if (decode)
            decode->RemoveAllWindows();
        FreeDecodeChannel();
        return kStartFailed;
    }
    // Preset so that a refusal for which the SDK sets no code still returns a failure.
    int error = -1;
    // Decoding is already open here, so the first packets have somewhere to go. The SDK keeps this
    // worker's address for its callbacks, so the worker must not be destroyed while the stream
    // runs.
    const int sdkHandle = netSdk->Brav_StartRealPlay(m_nLoginHandle, m_nChannel, m_nStreamType, 0,
                                                     &CRealPlaySession::LiveDataCallback, this, &error);
    if (sdkHandle == 0) {
        decode->CloseStream(decode->GetPort());
        decode->StopPlay(decode->GetPort(), 0);
        FreeDecodeChannel();
        return error;
    }
    // Gives the new stream one quiet check before StallCheck calls it stalled.
    m_bGrace = true;
    m_nSdkHandle = sdkHandle;
    return 0;
}

// With a widget, removes that window and returns the number left while others still show the
// stream, which then runs on. Without a widget, or when the last window goes, the stream is
// stopped and 0 returned.
int CRealPlaySession::StopRealPlay(QWidget* widget, int word)
{
    CDecodeChannel* const decode = DecodeChannel();
    if (widget && decode) {
        const int left = decode->RemoveWindow(widget, word);
        if (left > 0)
            return left;
    }
    if (CNetSdkApi* const netSdk = NetSdk(); netSdk && m_nSdkHandle != 0) {
        // The handle belongs to a playback or to a live stream, and each has its own stop call.
        if (m_nInstant)
            netSdk->Brav_StopPlayback(m_nSdkHandle, 0, 0);
        else
            netSdk->Brav_StopRealPlay(m_nSdkHandle, m_nLoginHandle, m_nChannel);
    }
    if (decode) {
        decode->StopPlay(decode->GetPort(), 0);
        decode->CloseStream(decode->GetPort());
        decode->RemoveAllWindows();
    }
    m_nInstant = 0;
    Reset();
    return 0;
}

// Forgets the stream so the worker can be started again. The stream type returns to 0 as well, so
// a caller that wants to keep it must save it first.
void CRealPlaySession::Reset()
{
    FreeDecodeChannel();
    m_nSdkHandle = 0;
    m_nStreamType = 0;
    m_bRecording = false;
    m_nFac = 0;
    m_nLoginHandle = 0;
    m_nPacketCount = 0;
    m_nLastSeen = 0;
    m_bStalled = false;
}

// Replaces the SDK stream while the decode channel, its windows and any recording carry on. If the
// new stream is refused, everything is torn down and the error returned.
int CRealPlaySession::SwitchStream()
{
    CNetSdkApi* const netSdk = NetSdk();
    CDecodeChannel* const decode = DecodeChannel();
    if (!netSdk || !decode)
        return kStartFailed;
    netSdk->Brav_StopRealPlay(m_nSdkHandle, m_nLoginHandle, m_nChannel);
    // Type 1 becomes 2 and any other becomes 1, so from the initial 0 repeated switches give 1, 2,
    // 1.
    m_nStreamType = m_nStreamType == 1 ? 2 : 1;
    int error = -1;
    const int sdkHandle = netSdk->Brav_StartRealPlay(m_nLoginHandle, m_nChannel, m_nStreamType, 0,
                                                     &CRealPlaySession::LiveDataCallback, this, &error);
    if (sdkHandle != 0) {
        m_nSdkHandle = sdkHandle;
        return 0;
    }
    // Done before Reset, which clears the flag and gives back the decode channel. The stop time is
    // kept so the closed file can still be reported.
    if (m_bRecording) {
        decode->StopDataRecord(decode->GetPort());
        m_nRecordStop_s = m_environment.clock_s();
        m_bRecording = false;
    }
    decode->CloseStream(decode->GetPort());
    decode->StopPlay(decode->GetPort(), 0);
    decode->RemoveAllWindows();
    Reset();
    return error;
}

bool CRealPlaySession::AddWindow(int32_t windowKey, WId handle, int kind)
{
    CDecodeChannel* const decode = OpenDecodeChannel();
    return decode && decode->AddWindowByKey(windowKey, handle, kind);
}

// Either side may be missing: a null old widget only adds, and a zero new key only removes.
// Removing the last window here doesn't stop the stream.
void CRealPlaySession::MoveWindow(QWidget* oldWidget, int32_t newWindowKey)
{
    CDecodeChannel* const decode = DecodeChannel();
    if (!decode)
        return;
    if (oldWidget)
        decode->RemoveWindow(oldWidget, 0);
    if (newWindowKey != 0)
        decode->AddWindowByKey(newWindowKey, 0, 0);
}

int CRealPlaySession::GetWindowCount() const
{
    CDecodeChannel* const decode = DecodeChannel();
    return decode ? decode->GetWindowCount() : 0;
}

bool CRealPlaySession::HasWindow(QWidget* widget) const
{
    CDecodeChannel* const decode = DecodeChannel();
    return decode && decode->HasWindow(widget);
}

bool CRealPlaySession::ShowsOtherWindowsThan(int32_t windowKey) const
{
    CDecodeChannel* const decode = DecodeChannel();
    if (!decode)
        return false;
    QWidget* const window = CHandleRegistry::Resolve<QWidget>(windowKey);
    // The given window accounts for one of the count if it is attached. With two windows, one of
    // them its own, 2 > 1 is true; alone, 1 > 1 is false; a single foreign window gives 1 > 0,
    // true.
    return decode->GetWindowCount() > (window && decode->HasWindow(window) ? 1 : 0);
}

bool CRealPlaySession::SetColor(int brightness, int contrast, int saturation, int hue)
{
    CDecodeChannel* const decode = OpenDecodeChannel();
    return decode && decode->SetColor(decode->GetPort(), brightness, contrast, saturation, hue);
}

bool CRealPlaySession::GetColor(int* brightness, int* contrast, int* saturation, int* hue)
{
    CDecodeChannel* const decode = OpenDecodeChannel();
    return decode && decode->GetColor(decode->GetPort(), brightness, contrast, saturation, hue);
}

bool CRealPlaySession::CatchPic(const QString& picturePath, int pictureFormat)
{
    CDecodeChannel* const decode = DecodeChannel();
    return decode && decode->CatchPic(decode->GetPort(), picturePath.toUtf8().constData(), pictureFormat);
}

bool CRealPlaySession::OpenSound(int noDeviceAudio)
{
    CDecodeChannel* const decode = DecodeChannel();
    if (!decode || !decode->PlaySound(decode->GetPort()))
        return false;
    // The device is asked to send audio only for maker value 0, and only when the caller hasn't
    // ruled device audio out. Its answer doesn't change the result, which tells whether local
    // sound plays.
    if (noDeviceAudio == 0 && m_nFac == 0) {
        if (CNetSdkApi* const netSdk = NetSdk())
            netSdk->BRAV_AudioEnableSend(m_nSdkHandle, true);
    }
    return true;
}

bool CRealPlaySession::CloseSound()
{
    CNetSdkApi* const netSdk = NetSdk();
    if (m_nFac != 0 || !netSdk)
        return false;
    return netSdk->BRAV_AudioEnableSend(m_nSdkHandle, false);
}

bool CRealPlaySession::SetVolume(int level)
{
    CDecodeChannel* const decode = DecodeChannel();
    return decode && decode->SetVolume(decode->GetPort(), level * kVolumeStep);
}

bool CRealPlaySession::GetVolume(int* level)
{
    CDecodeChannel* const decode = DecodeChannel();
    if (!decode)
        return false;
    const int volume = static_cast<quint16>(decode->GetVolume(decode->GetPort()));
    *level = volume * kMaxVolumeLevel / 65535;
    // Makes up for the division rounding down. Level 5 is set as 32765, which reads back as 327650
    // / 65535 = 4 and becomes 5; level 10 is set as 65530, reads as 9 and becomes 10.
    if (*level < kMaxVolumeLevel)
        *level += 1;
    return true;
}

void CRealPlaySession::DrawRect(QWidget* window, int x1, int y1, int x2, int y2)
{
    if (CDecodeChannel* const decode = OpenDecodeChannel())
        decode->DrawRect(window, x1, y1, x2, y2);
}

void CRealPlaySession::SetDrawBack(QWidget* window, std::unique_ptr<DrawBackPair> drawBack)
{
    if (CDecodeChannel* const decode = OpenDecodeChannel())
        decode->SetDrawBack(window, std::move(drawBack));
}

void CRealPlaySession::SetDisplayRegion(QWidget* window, int x1, int y1, int x2, int y2, bool enable)
{
    if (CDecodeChannel* const decode = OpenDecodeChannel())
        decode->SetDisplayRegion(window, x1, y1, x2, y2, enable);
}

bool CRealPlaySession::SetDecodeParam(int mode, const char* password, QWidget* widget, WId handle)
{
    CDecodeChannel* const decode = DecodeChannel();
    if (!decode)
        return false;
    DecodeParam::Apply(*decode, mode, password, widget, handle);
    return true;
}

// Begins a new file in the folder for manual recordings. The recording fields change only after
// the decoder has accepted the file, so a failed start leaves the previous file's details in
// place.
bool CRealPlaySession::StartRecord(int container)
{
    // -1 means the container used last, which is how a packed recording continues in the same
    // format.
    if (container != -1)
        m_nContainer = container;
    const QString folder = CGlobalContext::GetInstance()->m_strHandleRecordPath;
    QDir().mkpath(folder);
    const DeviceRef device = TakeDevice(m_nDeviceId);
    CDecodeChannel* const decode = DecodeChannel();
    if (!device || !decode)
        return false;
    QString extension = RecordExtension(m_nContainer);
    int fileType = m_nContainer;
    // A raw file of an H.265 stream gets its own extension and file type 0. AVI and MP4 keep
    // theirs whatever the codec.
    if (decode->GetH265() && extension == QLatin1String(".h264")) {
        extension = QStringLiteral(".h265");
        fileType = 0;
    }
    const qint64 now_s = m_environment.clock_s();
    const QString name =
        RecordFileName(device->DevFac, QString::fromUtf8(device->DevName), m_nChannel, now_s, extension);
    const QString path = FreeFilePath(folder, name);
    if (!decode->StartDataRecord(decode->GetPort(), path.toUtf8().constData(), fileType))
        return false;
    m_bRecording = true;
    // Cuts the folder and one separator off the path: with folder "rec", the path "rec/a.mp4"
    // gives "a.mp4".
    m_strRecordFileName = path.mid(folder.size() + 1);
    m_strRecordFolder = folder;
    m_nRecordStart_s = now_s;
    return true;
}

void CRealPlaySession::StopRecord()
{
    CDecodeChannel* const decode = DecodeChannel();
    if (!decode)
        return;
    m_bRecording = false;
    m_nRecordStop_s = m_environment.clock_s();
    decode->StopDataRecord(decode->GetPort());
}

// Returns the playback handle, or 0 when there is no SDK or it refuses. It relies on m_nFac and
// m_nLoginHandle, so they must be set first.
int CRealPlaySession::StartPlaybackByTime(qint64 begin_s, qint64 end_s, WId handle)
{
    CNetSdkApi* const netSdk = NetSdk();
    if (!netSdk)
        return 0;
    // The device SDK takes the data callback first, then the position callback.
    return netSdk->Brav_PlaybackByTime(
        m_nLoginHandle, m_nChannel, static_cast<time_t>(begin_s), static_cast<time_t>(end_s),
        reinterpret_cast<void*>(&CRealPlaySession::ReplayDataCallback),
        reinterpret_cast<void*>(&CRealPlaySession::ReplayPositionCallback), this, static_cast<int>(handle), 0);
}

// Turns the channel from live view to playback of the last m_nReplayTime minutes, and returns the
// playback handle or 0. The window, its handle and the stream type are saved so that live view can
// be restored.
int CRealPlaySession::StartReplay(int32_t windowKey, WId handle, IReplayOwner* owner)
{
    m_pOwner = owner;
    m_nSavedWindowKey = windowKey;
    m_savedHandle = handle;
    // Saved before StopRealPlay, whose Reset sets the stream type to 0.
    m_nSavedStreamType = m_nStreamType;
    StopRealPlay(nullptr, 0);
    if (!ReserveDecodeChannel())
        return 0;
    const DeviceRef device = TakeDevice(m_nDeviceId);
    CDecodeChannel* const decode = DecodeChannel();
    if (device) {
        m_nFac = device->DevFac;
        m_nLoginHandle = device->LoginHandle;
    }
    if (!device || !NetSdk() || !decode || !StartDecoding(decode, windowKey, handle, 0, false)) {
        if (decode)
            decode->RemoveAllWindows();
        FreeDecodeChannel();
        return 0;
    }
    const qint64 now_s = m_environment.clock_s();
    const qint64 begin_s = now_s - qint64(CGlobalContext::GetInstance()->m_nReplayTime) * 60;
    m_nReplayBegin_s = begin_s;
    m_nReplayEnd_s = now_s;
    // Set first: the playback's data may arrive before the SDK call returns.
    m_nInstant = 1;
    const int playHandle = StartPlaybackByTime(begin_s, now_s, handle);
    if (playHandle != 0) {
        m_nSdkHandle = playHandle;
        return playHandle;
    }
    // The SDK refused the playback: the flag is cleared, the decoder is given back, and live view
    // is started again in the saved window with the saved stream type.
    m_nInstant = 0;
    decode->StopPlay(decode->GetPort(), 0);
    decode->CloseStream(decode->GetPort());
    decode->RemoveAllWindows();
    FreeDecodeChannel();
    m_nStreamType = m_nSavedStreamType;
    StartRealPlay(m_nSavedWindowKey, m_savedHandle, 1, 0);
    return 0;
}

// Gives the decode channel back and restarts live view in the saved window, even when the SDK
// refuses to stop the playback; the result tells whether it did stop. Returns false and changes
// nothing when no replay is running.
bool CRealPlaySession::StopReplay()
{
    CNetSdkApi* const netSdk = NetSdk();
    if (!m_nInstant || !netSdk)
        return false;
    // A seek the device refused has stopped the SDK playback already.
    const bool stopped = m_nSdkHandle == 0 || netSdk->Brav_StopPlayback(m_nSdkHandle, 0, 0);
    if (CDecodeChannel* const decode = DecodeChannel()) {
        decode->StopPlay(decode->GetPort(), 0);
        decode->CloseStream(decode->GetPort());
        decode->RemoveAllWindows();
    }
    FreeDecodeChannel();
    m_nSdkHandle = 0;
    m_nInstant = 0;
    m_nStreamType = m_nSavedStreamType;
    StartRealPlay(m_nSavedWindowKey, m_savedHandle, 1, 0);
    return stopped;
}

bool CRealPlaySession::PauseReplay(bool pause)
{
    CNetSdkApi* const netSdk = NetSdk();
    CDecodeChannel* const decode = DecodeChannel();
    // The SDK is paused first; if it refuses, the decoder is left as it was, so the two don't
    // disagree.
    if (m_nSdkHandle == 0 || !netSdk || !netSdk->Brav_PausePlayback(m_nSdkHandle, 0, 0, pause))
        return false;
    return decode && decode->PlayPause(decode->GetPort(), pause);
}

int CRealPlaySession::SeekReplay(int position)
{
    CNetSdkApi* const netSdk = NetSdk();
    if (m_nSdkHandle == 0 || !m_nInstant || !netSdk || !netSdk->Brav_StopPlayback(m_nSdkHandle, 0, 0))
        return 0;
    const qint64 begin_s = m_nReplayBegin_s;
    const qint64 end_s = m_nReplayEnd_s;
    // The position is in thousandths of the whole span. For a span from 1000 to 1600, position 500
    // gives 500 * 600 / 1000 + 1000 = 1300. The saved begin isn't moved, so later positions still
    // refer to the full span, and the 64-bit product can't overflow.
    const int playHandle = StartPlaybackByTime(qint64(position) * (end_s - begin_s) / 1000 + begin_s, end_s, 0);
    if (playHandle != 0) {
        m_nSdkHandle = playHandle;
        return 0;
    }
    // The device recorded nothing from there to the span's end: that is the end of the span.
    m_nSdkHandle = 0;
    // m_nInstant stays set, so StopReplay still recognises the replay and can bring back live
    // view. For position -1 the module just posts itself a message, so this call doesn't try to
    // take the table lock the seek is running under.
    if (IReplayOwner* const owner = m_pOwner)
        owner->OnReplayProgress(m_nDeviceId, m_nChannel, -1, 0);
    return 0;
}

// Compares the packet count with the one seen at the last check: 1 means the stream has just
// stalled, 2 that it has just resumed, 0 that nothing changed. A new stream with no packets gives
// 0 on the first check, using up the grace, then 1 on the second, then 0 until a packet arrives
// and gives 2.
int CRealPlaySession::StallCheck()
{
    const int count = m_nPacketCount;
    if (m_bStalled) {
        if (count == m_nLastSeen)
            return 0;
        m_bStalled = false;
        m_nLastSeen = count;
        return 2;
    }
    if (count != m_nLastSeen) {
        m_nLastSeen = count;
        return 0;
    }
    // The grace is spent on the first check without new packets, not on the first check as such.
    if (m_bGrace) {
        m_bGrace = false;
        return 0;
    }
    m_bStalled = true;
    m_nLastSeen = count;
    return 1;
}

int CRealPlaySession::FeedDecoder(const unsigned char* buffer, int length, int dataType)
{
    // Counted before the decoder is looked up, so the count shows that the device is sending,
    // whether or not the data can be decoded.
    ++m_nPacketCount;
    CDecodeChannel* const decode = DecodeChannel();
    if (!decode)
        return 1;
    return decode->InputData(decode->GetPort(), buffer, length, dataType) ? 1 : 0;
}

int CRealPlaySession::LiveDataCallback(int, int dataType, const unsigned char* buffer, int length, void* user)
{
    auto* const session = static_cast<CRealPlaySession*>(user);
    // Live packets that still arrive once a replay has begun are dropped, or they would mix with
    // the recorded picture in the same decoder.
    if (session->m_nInstant)
        return 0;
    return session->FeedDecoder(buffer, length, dataType);
}

int CRealPlaySession::ReplayDataCallback(int, int dataType, const unsigned char* buffer, int length, void* user)
{
    auto* const session = static_cast<CRealPlaySession*>(user);
    // The counterpart of the live check: data that comes in after the replay has ended is ignored.
    // Replay data isn't added to the packet count, which StallCheck uses for the live stream.
    if (!session->m_nInstant)
        return 0;
    CDecodeChannel* const decode = session->DecodeChannel();
    if (!decode)
        return 1;
    return decode->InputData(decode->GetPort(), buffer, length, dataType) ? 1 : 0;
}

void CRealPlaySession::ReplayPositionCallback(int, int, int position, void* user)
{
    auto* const session = static_cast<CRealPlaySession*>(user);
    IReplayOwner* const owner = session->m_pOwner;
    // Only the end mark -1 is passed on. Progress in between comes from ReportReplayPosition,
    // which asks the decoder what it is showing.
    if (position == -1 && session->m_nInstant && owner)
        owner->OnReplayProgress(session->m_nDeviceId, session->m_nChannel, -1, 0);
}

bool CRealPlaySession::QueryPlayTime(qint64* time_s) const
{
    CDecodeChannel* const decode = OpenDecodeChannel();
    if (!decode)
        return false;
    int fields[6] = {};
    int returned = 0;
    if (!decode->QueryInfo(decode->GetPort(), kQueryPictureTime, reinterpret_cast<char*>(fields), sizeof(fields),
                           &returned))
        return false;
    // Rejects an answer without a real date, such as all zeros before the first picture is
    // decoded.
    if (fields[0] <= 1970 || fields[1] == 0 || fields[2] == 0)
        return false;
    // The six fields are year, month, day, hour, minute and second, read as local time.
    const QDateTime local(QDate(fields[0], fields[1], fields[2]), QTime(fields[3], fields[4], fields[5]));
    *time_s = local.toSecsSinceEpoch();
    return true;
}

// The position thread's step. It runs for the worker's whole life and reports nothing unless a
// replay is showing a picture strictly inside the span.
bool CRealPlaySession::ReportReplayPosition()
{
    const qint64 begin_s = m_nReplayBegin_s;
    const qint64 end_s = m_nReplayEnd_s;
    IReplayOwner* const owner = m_pOwner;
    qint64 time_s = 0;
    if (m_nInstant && begin_s != 0 && begin_s < end_s && QueryPlayTime(&time_s) && begin_s < time_s && time_s < end_s &&
        owner) {
        // Gives thousandths of the span: in 1000 to 1600, time 1300 gives 300 * 1000 / 600 = 500.
        // The strict bounds keep the result between 0 and 999, so it can't be taken for the end
        // mark -1.
        owner->OnReplayProgress(m_nDeviceId, m_nChannel, int((time_s - begin_s) * 1000 / (end_s - begin_s)), time_s);
    }
    return true;
}
