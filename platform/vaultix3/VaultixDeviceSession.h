#pragma once

#include "DEVICEINFO.h"
#include "VaultixChannelFile.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <map>
#include <memory>
#include <mutex>

class CNetSdkApi;

// One device of the plan: its login through the device library and the recording of the
// channels the plan wants now, each into its own files. A lost link (the library's notice, or
// a stream that stops sending) ends every file whole; the device is logged in again after a
// pause that grows with each failed attempt, and recording goes on in new files.
//
// Threads: made on the recorder's thread, then moved to a thread of its own, where every slot
// and its timer run and where it is destroyed; Want is called on the recorder's thread. The
// device library's data thread only writes into the channel files.
class VaultixDeviceSession : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTick_ms = 1000;
    // A stream that hands over no frame for this long is taken for a lost link.
    static constexpr int kStall_ms = 10000;
    static constexpr int kFirstRetry_ms = 2000;
    static constexpr int kLastRetry_ms = 30000;

    struct Settings
    {
        QString recordFolder;
        int64_t packet_ms = 15 * 60 * 1000;
    };

    VaultixDeviceSession(const DEVICEFIELDS& device, CNetSdkApi* sdk, Settings settings);
    ~VaultixDeviceSession() override;

    int DeviceId() const { return m_device.ID; }

    // Any thread: the channels to record now. Armed keeps the device logged in with none, so its
    // alarms are heard. The session takes the newest wish on its own thread; the wish is handed
    // over under a lock of ours, which a thread checker sees, not through the event queue alone.
    // endWhy: what the journal says ended the files of channels no longer wanted.
    void Want(const QSet<int>& channels, bool armed, const QString& endWhy);

public slots:
    // The device library said the link of that login is gone (queued from its thread); a
    // notice about an earlier login is ignored.
    void OnLinkLost(int login);
    // The plan's packet length changed: streams under way and those started later take it.
    void SetPacketLength(qint64 packet_ms);
    // Closes every file whole, stops the streams and logs out. Called blocking at the end.
    void Shutdown();

signals:
    void Journal(const QString& line);
    // state: kBackupStateConnecting, ...Recording or ...Lost; file: the file being written, if
    // any.
    void ChannelState(int devId, int channel, const QString& state, const QString& file);
    // The login handle the device library uses in its notices; 0 once logged out.
    void LoginChanged(int devId, int login);
    // A file finished and left on disk; emitted on the session's or the library's data thread.
    void RecordingFinished(const QString& path);

private:
    struct Stream
    {
        int realPlay = 0;
        std::unique_ptr<VaultixChannelFile> file;
        int framesAtCheck = 0;
        qint64 lastProgress_ms = 0;
    };

    static int OnData(int realPlay, int dataType, const unsigned char* buffer, int length, void* user);
    void TakeWish();
    void Tick();
    bool LoggedInOrTrying();
    void StartStream(int channel);
    void StopStream(int channel, const QString& why);
    void Logout();
    // Ends every stream and the login; the next attempt waits out the retry pause.
    void DropLogin(const QString& why);
    void NoteFailure();
    void Report(int channel, const QString& state);
    QString NewFilePath(int channel) const;
    QString Label() const;

    DEVICEFIELDS m_device;
    CNetSdkApi* const m_sdk;
    const Settings m_settings;
    qint64 m_nPacket_ms = 0;
    QSet<int> m_wanted;
    bool m_bArmed = false;
    std::mutex m_wishMutex;
    QSet<int> m_wishedChannels;  // guarded by m_wishMutex
    bool m_bWishedArmed = false; // guarded by m_wishMutex
    QString m_strWishedEndWhy;   // guarded by m_wishMutex
    QString m_strEndWhy = QStringLiteral("not due");
    int m_nLogin = 0;
    int m_nFailures = 0;
    qint64 m_nNextTry_ms = 0;
    std::map<int, Stream> m_streams;
    QElapsedTimer m_clock;
    QTimer m_tick;
};
