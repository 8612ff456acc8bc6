#pragma once

#include "ClipCache.h"
#include "SimConfig.h"
#include "SimConfigStore.h"
#include "SimConnection.h"
#include "SimRecordStream.h"
#include "SimRecordings.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QTcpServer>
#include <functional>
#include <memory>
#include <set>
#include <string>

// One live stream a client opened: which loop it plays and where it stands in it.
struct SimLiveStream
{
    int channel = 0;
    int stream = 0;                          // 0 main, 1 sub
    std::shared_ptr<const EncodedClip> clip; // null until encoded
    int position = 0;                        // next frame of the loop
    bool started = false;                    // the client asked for frames
    bool need_key = true;                    // sends nothing until the loop reaches a key frame
    bool audio = false;
};

// A playback or download a client opened.
struct SimRecordSession
{
    SimRecordStream stream;
    int channel = 0;
    bool playback = true;
    bool by_time = false;
    qint64 range_start = 0; // by time: the range asked for (time_t)
    qint64 range_end = 0;
    int frames_since_position = 0;
    bool end_reported = false;
};

// A firmware upgrade in progress on an upgrade connection.
struct SimUpgrade
{
    qint64 size = 0; // 0: from the upgrade server
    qint64 received = 0;
    int install_percent = -1; // -1 until the file is complete
};

// One simulated device on its own loopback port: logins, live streams, talk, PTZ, alarms,
// configuration, recordings with playback and download, clock, firmware upgrade, and the faults
// the control socket asks for.
class SimDevice : public QObject
{
    Q_OBJECT
public:
    SimDevice(const SimDeviceConfig& config, ClipCache* clips, QObject* parent);

    static constexpr int kDownloadChunk_bytes = 256 * 1024;

    bool Listen(QString* error);
    quint16 Port() const { return m_port; }
    const SimDeviceConfig& Config() const { return m_config; }

    bool IsOnline() const { return m_online; }
    void GoOffline();
    bool GoOnline(QString* error);
    void DropConnections();
    // The device forgets its logins while their connections stay up, as one that lost them
    // before its links break: stream and talk opens of those logins are refused, what already
    // streams goes on.
    void ForgetLogins();
    // Tells every login that subscribed to alarms; false for a channel the device lacks.
    bool RaiseAlarm(int channel, int type, bool active);
    bool SetStalled(int channel, bool stalled);
    // Record searches of the channel are answered with an error while refused.
    bool SetSearchRefused(int channel, bool refused);
    // Downloads of the channel's recordings send at most this percent of their bytes and no end
    // until lifted (percent -1).
    bool SetDownloadLimit(int channel, int percent);
    // One frame period of the media clock: the next frame of every stream that may send, stamped
    // frame_ms (milliseconds since 1970), the time the frame was due.
    void SendMedia(qint64 frame_ms);

    // The device's own clock: the computer's time moved by what time syncs wrote.
    QDateTime DeviceTime() const;
    // The network record a LAN search reports; it changes with writes of item 20.
    QByteArray NetworkRecord() const;
    // Takes a network record written over the LAN when its MAC text is the device's and its
    // address lies in 127.0.0.0/8; the device then listens on that address and port.
    bool TakeNetworkRecord(const QByteArray& record);
    // An item's bytes as they stand, without a log entry.
    QByteArray ConfigItem(const QString& item, int channel) const;
    QStringList ConfigLog() const { return m_items.Log(); }
    void ClearConfigLog() { m_items.ClearLog(); }
    QStringList SearchLog() const { return m_search_log; }
    void ClearSearchLog() { m_search_log.clear(); }
    QString UpgradeReport() const;

    QStringList PtzLog() const { return m_ptz_log; }
    void ClearPtzLog() { m_ptz_log.clear(); }
    int SessionCount() const;
    int StreamCount() const { return m_streams.size(); }
    int TalkCount() const;
    qint64 TalkFrames() const { return m_talk_frames; }
    // Live frames (video and audio) sent on the channel's streams so far, and the frame periods
    // those streams held back while the channel was stalled.
    qint64 LiveFramesSent(int channel) const { return m_live_sent.value(channel); }
    qint64 LiveFramesHeld(int channel) const { return m_live_held.value(channel); }
    // The talk packets received last, oldest first, as they came (at most kTalkLogPackets).
    QList<QByteArray> TalkLog() const { return m_talk_log; }
    void ClearTalkLog() { m_talk_log.clear(); }
    static constexpr int kTalkLogPackets = 128;

    // A client that lets this much pile up gets frames again from the next key frame.
    static constexpr qint64 kMaxPending_bytes = 2 * 1024 * 1024;

private:
    void OnNewConnection();
    void OnMessage(SimConnection* connection, const SimMessage& message);
    void OnClosed(SimConnection* connection);
    void OnClipReady(const ClipKey& key);

    void HandleLogin(SimConnection* connection, const SimMessage& message);
    void HandleSessionRequest(SimConnection* connection, const SimMessage& message);
    void HandleStreamOpen(SimConnection* connection, const SimMessage& message);
    void HandleTalkOpen(SimConnection* connection, const SimMessage& message);
    void HandleTalkData(SimConnection* connection, const SimMessage& message);
    void HandlePtz(SimConnection* connection, const SimMessage& message);
    void HandleKeyFrame(const SimMessage& message);
    void HandleConfigGet(SimConnection* connection, const SimMessage& message);
    void HandleConfigSet(SimConnection* connection, const SimMessage& message);
    void HandleRecordSearch(SimConnection* connection, const SimMessage& message);
    void HandleRecordOpen(SimConnection* connection, const SimMessage& message);
    void HandlePlaybackControl(SimConnection* connection, const SimMessage& message);
    void HandleUpgradeOpen(SimConnection* connection, const SimMessage& message);
    void HandleUpgradeData(SimConnection* connection, const SimMessage& message);
    void StartRecordSession(SimConnection* connection, const SimMessage& message,
                            std::shared_ptr<const EncodedClip> clip);
    void SendRecordMedia(SimConnection* connection, SimRecordSession& session, qint64 now_ms);
    void SendInstallProgress(SimConnection* connection, SimUpgrade& upgrade);
    void SetupConfigDefaults();
    // Runs `action` with the channel's recording loop once it is encoded (null when it cannot be),
    // or at once when it is.
    void WithRecordingClip(int channel, std::function<void(std::shared_ptr<const EncodedClip>)> action);

    bool IsLiveSession(const std::string& token) const;
    bool IsChannel(int channel) const { return channel >= 0 && channel < m_config.Channels(); }
    // The JPEG every picture of the channel holds, encoded on first use.
    const QByteArray& Still(int channel);
    ClipKey KeyFor(int channel, int stream) const;
    void SendFrame(SimConnection* connection, SimLiveStream& stream, qint64 frame_ms);
    // The time of the last frame period, for a stream's first frame sent between two periods.
    qint64 FrameTime() const;

    SimDeviceConfig m_config;
    ClipCache* m_clips = nullptr;
    QTcpServer m_server;
    quint16 m_port = 0;
    QString m_address;
    bool m_online = false; // listening on its port
    QList<SimConnection*> m_connections;
    QHash<SimConnection*, SimLiveStream> m_streams;
    QSet<SimConnection*> m_alarm_subscribers;
    std::set<std::string> m_forgotten_tokens;
    QSet<int> m_stalled_channels;
    QSet<int> m_refused_search_channels;
    QHash<int, int> m_download_limits_percent;
    QStringList m_ptz_log;
    qint64 m_talk_frames = 0;
    qint64 m_frame_ms = 0; // the last frame period's time; 0 before the first

    QHash<int, qint64> m_live_sent;
    QHash<int, qint64> m_live_held;
    QList<QByteArray> m_talk_log;
    SimConfigStore m_items;
    SimRecordings m_recordings;
    QHash<int, QByteArray> m_stills; // by channel
    QHash<SimConnection*, SimRecordSession> m_record_sessions;
    QHash<SimConnection*, SimUpgrade> m_upgrades;
    QHash<ClipKey, QList<std::function<void(std::shared_ptr<const EncodedClip>)>>> m_clip_waiters;
    QStringList m_search_log;
    qint64 m_clock_offset_ms = 0;
    int m_upgrades_done = 0;
    qint64 m_upgrade_bytes = 0;
};
