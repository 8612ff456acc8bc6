/*
 * Keeps one device logged in and one stream running into its own file for each wanted channel.
 * Want leaves a wish under a lock and TakeWish picks it up on the session's thread; from then on
 * the timer drives Tick, which compares what is wanted with what runs and logs in, starts, stops
 * or drops accordingly. Streams are stopped before the login is given up, because stopping needs
 * the login handle. A failure at any of these steps sets a retry time that later ticks wait for.
 */
#include "VaultixDeviceSession.h"

#include "BackupStatusFile.h"
#include "CDataCenter.h"
#include "CNetSdkApi.h"
#include "CaptureFileNames.h"
#include "FixedText.h"

#include <QDateTime>
#include <QHostInfo>
#include <QThread>

#include <algorithm>
#include <cstring>

namespace {
constexpr int kMainStream = 1;
} // namespace

VaultixDeviceSession::VaultixDeviceSession(const DEVICEFIELDS& device, CNetSdkApi* sdk, Settings settings)
    : m_device(device)
    , m_sdk(sdk)
    , m_settings(std::move(settings))
    , m_nPacket_ms(m_settings.packet_ms)
    , m_tick(this)
{
    // Stall checks and retry times are both read off this clock. The retry time starts at 0, so
    // the first login is not held back. The timer is a child of the session and so moves to its
    // thread with it.
    m_clock.start();
    m_tick.setInterval(kTick_ms);
    connect(&m_tick, &QTimer::timeout, this, &VaultixDeviceSession::Tick);
}

VaultixDeviceSession::~VaultixDeviceSession()
{
    Shutdown();
    // The last wish handed over goes under the lock it came with.
    std::lock_guard<std::mutex> lock(m_wishMutex);
    m_wishedChannels.clear();
}

void VaultixDeviceSession::Want(const QSet<int>& channels, bool armed, const QString& endWhy)
{
    {
        std::lock_guard<std::mutex> lock(m_wishMutex);
        m_wishedChannels = channels;
        m_bWishedArmed = armed;
        m_strWishedEndWhy = endWhy;
    }
    // Several calls in a row queue several TakeWish calls; the first takes the newest wish and the
    // later ones find nothing changed.
    QMetaObject::invokeMethod(this, &VaultixDeviceSession::TakeWish, Qt::QueuedConnection);
}

void VaultixDeviceSession::TakeWish()
{
    Q_ASSERT(QThread::currentThread() == thread());
    QSet<int> channels;
    bool armed = false;
    {
        std::lock_guard<std::mutex> lock(m_wishMutex);
        channels = m_wishedChannels;
        armed = m_bWishedArmed;
        m_strEndWhy = m_strWishedEndWhy;
    }
    // A stopped timer means the session is idle or shut down, so even an unchanged wish must go
    // through then to start it again.
    if (channels == m_wanted && armed == m_bArmed && m_tick.isActive())
        return;
    m_wanted = channels;
    m_bArmed = armed;
    if (!m_tick.isActive())
        m_tick.start();
    Tick();
}

void VaultixDeviceSession::OnLinkLost(int login)
{
    // 0 stands for logged out here, so a notice carrying 0 must not match a session that has no
    // login.
    if (login != 0 && login == m_nLogin)
        DropLogin(QStringLiteral("the device library reports the link lost"));
}

void VaultixDeviceSession::SetPacketLength(qint64 packet_ms)
{
    m_nPacket_ms = packet_ms;
    for (auto& [channel, stream] : m_streams)
        stream.file->SetPacketLength(packet_ms);
}

void VaultixDeviceSession::Shutdown()
{
    m_tick.stop();
    m_wanted.clear();
    m_bArmed = false;
    // StopStream erases the entry it is given, so the loop takes the first one until none is left.
    while (!m_streams.empty())
        StopStream(m_streams.begin()->first, QStringLiteral("stop"));
    Logout();
}

void VaultixDeviceSession::Tick()
{
    // Streams no longer wanted end first, so a period's end closes its files at once.
    for (auto it = m_streams.begin(); it != m_streams.end();) {
        // The iterator moves on before StopStream erases the entry; the map's other iterators stay
        // valid.
        const int channel = (it++)->first;
        if (!m_wanted.contains(channel))
            StopStream(channel, m_strEndWhy);
    }
    if (m_wanted.isEmpty() && !m_bArmed) {
        Logout();
        m_tick.stop();
        return;
    }
    if (!LoggedInOrTrying())
        return;
    const qint64 now_ms = m_clock.elapsed();
    for (auto& [channel, stream] : m_streams) {
        const int frames = stream.file->FramesTaken();
        // Any change of the counter is progress. With the last change seen at 5000 ms, the link is
        // dropped at the first tick from 15000 ms on.
        if (frames != stream.framesAtCheck) {
            stream.framesAtCheck = frames;
            stream.lastProgress_ms = now_ms;
        } else if (now_ms - stream.lastProgress_ms >= kStall_ms) {
            // DropLogin empties m_streams, the map this loop walks, so nothing may touch the loop
            // after it.
            DropLogin(QStringLiteral("no video from channel %1 for %2 s").arg(channel + 1).arg(kStall_ms / 1000));
            return;
        }
        Report(channel, stream.file->CurrentFile().isEmpty() ? QString::fromLatin1(kBackupStateConnecting)
                                                             : QString::fromLatin1(kBackupStateRecording));
    }
    for (const int channel : std::as_const(m_wanted))
        if (m_streams.find(channel) == m_streams.end())
            StartStream(channel);
}

bool VaultixDeviceSession::LoggedInOrTrying()
{
    if (m_nLogin != 0)
        return true;
    if (m_clock.elapsed() < m_nNextTry_ms)
        return false;
    for (const int channel : std::as_const(m_wanted))
        Report(channel, QString::fromLatin1(kBackupStateConnecting));
    QByteArray address = FixedText(m_device.Adress);
    // The name is looked up anew at each attempt, so a changed address is found. The lookup blocks
    // this thread, and one without a result counts as a failed login without asking the library.
    if (m_device.bIp == kAddressHostName) {
        const QHostInfo lookup = QHostInfo::fromName(QString::fromUtf8(address));
        address = lookup.addresses().isEmpty() ? QByteArray() : lookup.addresses().constFirst().toString().toUtf8();
    }
    DEVLOGININFO info;
    std::memset(&info, 0, sizeof(info));
    info.nTotalChannel = m_device.TotalChannel;
    info.nAlarmChannel = m_device.AlarmChannel;
    info.nDevType = m_device.DevType;
    int error = 0;
    const int login = address.isEmpty() ? 0
                                        : m_sdk->Brav_LoginDevice(address.constData(), m_device.Port, m_device.UserName,
                                                                  m_device.PassWord, &info, &error,
                                                                  CDataCenter::GetDeviceKindCode(m_device.bIp));
    if (login == 0) {
        // Said once per outage: a device off for a week must not fill the journal.
        if (m_nFailures == 0)
            emit Journal(QStringLiteral("login %1 failed (error %2); retrying").arg(Label()).arg(error));
        NoteFailure();
        for (const int channel : std::as_const(m_wanted))
            Report(channel, QString::fromLatin1(kBackupStateLost));
        return false;
    }
    emit Journal(m_nFailures == 0 ? QStringLiteral("login %1").arg(Label())
                                  : QStringLiteral("login %1 after %2 failed attempts").arg(Label()).arg(m_nFailures));
    m_nLogin = login;
    m_nFailures = 0;
    emit LoginChanged(m_device.ID, login);
    return true;
}

void VaultixDeviceSession::NoteFailure()
{
    ++m_nFailures;
    // The pause doubles with each failure: 2000, 4000, 8000, 16000 ms, and the fifth would be
    // 32000 but is held at 30000. The shift stops at 8, so a long outage cannot overflow it.
    const qint64 pause_ms = std::min<qint64>(qint64(kFirstRetry_ms) << std::min(m_nFailures - 1, 8), kLastRetry_ms);
    m_nNextTry_ms = m_clock.elapsed() + pause_ms;
}

void VaultixDeviceSession::StartStream(int channel)
{
    Stream stream;
    const QString label = Label();
    // The file calls these back on the data thread too, so they may use only what stays unchanged
    // after construction, such as the device record and the settings, or emit signals.
    stream.file = std::make_unique<VaultixChannelFile>([this, channel] { return NewFilePath(channel); }, m_nPacket_ms,
                                                       [this](const QString& line) { emit Journal(line); },
                                                       [this](const QString& path) { emit RecordingFinished(path); });
    int error = 0;
    // Data may arrive before this call returns, so the file has to exist already. The library
    // keeps a pointer to the file itself, which stays put when the Stream is moved into the map.
    stream.realPlay = m_sdk->Brav_StartRealPlay(m_nLogin, channel, kMainStream, 0, &VaultixDeviceSession::OnData,
                                                stream.file.get(), &error);
    if (stream.realPlay == 0) {
        // A login that cannot open a stream is taken for lost: a new login finds out.
        DropLogin(QStringLiteral("channel %1 does not open (error %2)").arg(channel + 1).arg(error));
        return;
    }
    // A new stream gets the full stall time to deliver its first frame.
    stream.lastProgress_ms = m_clock.elapsed();
    emit Journal(QStringLiteral("stream %1:%2 started").arg(label).arg(channel + 1));
    m_streams.emplace(channel, std::move(stream));
    Report(channel, QString::fromLatin1(kBackupStateConnecting));
}

int VaultixDeviceSession::OnData(int, int, const unsigned char* buffer, int length, void* user)
{
    // Runs on the library's data thread; user is the channel file handed over in StartStream.
    if (buffer && length > 0)
        static_cast<VaultixChannelFile*>(user)->Take(buffer, size_t(length));
    return 1;
}

void VaultixDeviceSession::StopStream(int channel, const QString& why)
{
    const auto it = m_streams.find(channel);
    if (it == m_streams.end())
        return;
    // The library waits for a data call in progress, so the file is no longer written after it.
    m_sdk->Brav_StopRealPlay(it->second.realPlay, m_nLogin, channel);
    it->second.file->Close(why);
    m_streams.erase(it);
    emit Journal(QStringLiteral("stream %1:%2 stopped (%3)").arg(Label()).arg(channel + 1).arg(why));
}

void VaultixDeviceSession::Logout()
{
    if (m_nLogin == 0)
        return;
    m_sdk->Brav_Logout(m_nLogin);
    // Cleared before the signal, so a second call does nothing and a late notice about the old
    // login no longer matches.
    m_nLogin = 0;
    emit LoginChanged(m_device.ID, 0);
}

void VaultixDeviceSession::DropLogin(const QString& why)
{
    emit Journal(QStringLiteral("link %1 lost: %2").arg(Label(), why));
    while (!m_streams.empty())
        StopStream(m_streams.begin()->first, QStringLiteral("link lost"));
    Logout();
    // Counted like a failed login, so the next attempt waits at least kFirstRetry_ms and, if it
    // fails, adds no journal line to the one above. m_wanted is untouched, so later ticks bring
    // the channels back.
    NoteFailure();
    for (const int channel : std::as_const(m_wanted))
        Report(channel, QString::fromLatin1(kBackupStateLost));
}

void VaultixDeviceSession::Report(int channel, const QString& state)
{
    const auto it = m_streams.find(channel);
    emit ChannelState(m_device.ID, channel, state, it == m_streams.end() ? QString() : it->second.file->CurrentFile());
}

QString VaultixDeviceSession::NewFilePath(int channel) const
{
    // The time is read once for both folder and name. Read twice around midnight, the name could
    // carry another day than its folder, and the disk guard would not take the file for a
    // recording of the program.
    const qint64 now_s = QDateTime::currentSecsSinceEpoch();
    const QString day = QDateTime::fromSecsSinceEpoch(now_s).toString(QStringLiteral("yyyyMMdd"));
    const QString folder = m_settings.recordFolder + QLatin1Char('/') + day;
    return FreeFilePath(folder, RecordFileName(m_device.DevFac, QString::fromUtf8(FixedText(m_device.DevName)), channel,
                                               now_s, QStringLiteral(".mp4")));
}

QString VaultixDeviceSession::Label() const
{
    return QString::fromUtf8(FixedText(m_device.DevName));
}
