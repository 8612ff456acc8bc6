#pragma once

#include "ClipCache.h"
#include "SimConfig.h"
#include "SimConnection.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QTcpServer>
#include <memory>

// One live stream a client opened: which loop it plays and where it stands in it.
struct SimLiveStream
{
    int channel = 0;
    int stream = 0;  // 0 main, 1 sub
    std::shared_ptr<const EncodedClip> clip;  // null until encoded
    int position = 0;  // next frame of the loop
    bool started = false;  // the client asked for frames
    bool need_key = true;  // sends nothing until the loop reaches a key frame
    bool audio = false;
};

// One simulated device on its own loopback port: logins, live streams, talk, PTZ, alarms,
// and the faults the control socket asks for.
class SimDevice : public QObject
{
    Q_OBJECT
public:
    SimDevice(const SimDeviceConfig& config, ClipCache* clips, QObject* parent);

    bool Listen(QString* error);
    quint16 Port() const { return m_port; }
    const SimDeviceConfig& Config() const { return m_config; }

    bool IsOnline() const { return m_online; }
    void GoOffline();
    bool GoOnline(QString* error);
    void DropConnections();
    // Tells every login that subscribed to alarms; false for a channel the device lacks.
    bool RaiseAlarm(int channel, int type, bool active);
    bool SetStalled(int channel, bool stalled);
    // One frame period of the media clock: the next frame of every stream that may send.
    void SendMedia(qint64 now_ms);

    QStringList PtzLog() const { return m_ptz_log; }
    void ClearPtzLog() { m_ptz_log.clear(); }
    int SessionCount() const;
    int StreamCount() const { return m_streams.size(); }
    int TalkCount() const;
    qint64 TalkFrames() const { return m_talk_frames; }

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

    bool IsLiveSession(const std::string& token) const;
    bool IsChannel(int channel) const { return channel >= 0 && channel < m_config.Channels(); }
    ClipKey KeyFor(int channel, int stream) const;
    void SendFrame(SimConnection* connection, SimLiveStream& stream, qint64 now_ms);

    SimDeviceConfig m_config;
    ClipCache* m_clips = nullptr;
    QTcpServer m_server;
    quint16 m_port = 0;
    bool m_online = true;
    QList<SimConnection*> m_connections;
    QHash<SimConnection*, SimLiveStream> m_streams;
    QSet<SimConnection*> m_alarm_subscribers;
    QSet<int> m_stalled_channels;
    QStringList m_ptz_log;
    qint64 m_talk_frames = 0;
};
