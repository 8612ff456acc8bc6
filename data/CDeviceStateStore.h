#pragma once

#include "StoreRecords.h"

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QString>

#include "PerThreadCursor.h"

#include <functional>

// What the client learns about each device and channel while it runs: login status, live-view
// state, local recording, instant playback, the running PTZ function, talk-audio capabilities,
// channel names and a decoder's screen division. Nothing is saved. Each collection has its own
// mutex; every operation holds exactly one of them and copies in or out.
// Per-device collections are keyed by device id, per-channel ones by "<device id>:<channel>".
class CDeviceStateStore
{
public:
    // Device status: 0 logged out (or never logged in), 2 logged in, 3 reconnecting.
    int GetDeviceStatus(int deviceId) const;
    void SetDeviceStatus(int deviceId, int status);
    void RemoveDeviceStatus(int deviceId);

    bool GetChannelState(const QString& key, CHANNELSTATEINFO* state) const;
    void SetChannelState(const QString& key, const CHANNELSTATEINFO& state);
    // Reads, changes and stores the channel's state under the lock, so that no other thread's
    // write comes in between: the user interface and the live-view module each change their own
    // words of one state. A channel without a state starts from the initial record. change
    // returns false to leave the state as it was, and must not call the store. Whether it changed.
    using ChannelStateChange = std::function<bool(CHANNELSTATEINFO& state)>;
    bool ChangeChannelState(const QString& key, const ChannelStateChange& change);
    // Replaces the state of every stored channel of the device; channels without one get none.
    void SetDeviceChannelStates(int deviceId, const CHANNELSTATEINFO& state);

    bool IsChannelRecording(const QString& key) const;
    void SetChannelRecording(const QString& key, bool recording);
    // Walk in key order, per calling thread: 0 and the entry, -1 at the end.
    int GetFirstRecordingChannel(bool& recording, QString& key);
    int GetNextRecordingChannel(bool& recording, QString& key);

    // Instant playback: whether one runs on the channel and the live window it runs in.
    bool GetChannelFlag(const QString& key) const;
    int GetChannelFlagValue(const QString& key) const;
    // The window number is replaced only when the given one is not 0.
    void SetChannelFlag(const QString& key, bool active, int windowNumber);

    int GetPtzState(const QString& key, PTZSTATEINFO* state) const;
    int SetPtzState(const QString& key, const PTZSTATEINFO& state);

    int GetTalkAudioCaps(int deviceId, TALKAUDIOCAPS* caps) const;
    int SetTalkAudioCaps(int deviceId, const TALKAUDIOCAPS& caps);
    // The entry of that audio type, else the device's first entry; -1 when it has none.
    int GetTalkAudioEntry(int deviceId, int audioType, TALKAUDIOENTRY* entry) const;

    int GetChannelNameCfg(int deviceId, VG_CHANNELNAME_CFG* names) const;
    int SetChannelNameCfg(int deviceId, const VG_CHANNELNAME_CFG* names);
    // The device's own name for the channel (0-based), or the translated "Channel" followed by
    // channel + 1 when it has none.
    QString GetChannelName(int deviceId, int channel) const;

    // Screen cells of a decoder (1 or 4) while the device is logged in, else 0.
    int GetScreenDiv(int deviceId) const;
    void SetScreenDiv(int deviceId, int cells);

    // Forgets a deleted device's status, talk-audio capabilities, channel names and live-view
    // states. Recording flags, instant playback, PTZ states, screen division, presets and tours
    // stay.
    void PurgeDeviceState(int deviceId);

private:
    struct InstantPlayback
    {
        int nWindow = 0;
        bool bActive = false;
    };

    mutable QMutex m_statusMutex;
    QHash<int, int> m_deviceStatus;
    mutable QMutex m_channelStateMutex;
    QHash<QString, CHANNELSTATEINFO> m_channelStates;
    mutable QMutex m_recordingMutex;
    QMap<QString, bool> m_recording;
    PerThreadCursor<QString> m_recordingCursor;
    mutable QMutex m_instantMutex;
    QHash<QString, InstantPlayback> m_instantPlayback;
    mutable QMutex m_ptzMutex;
    QHash<QString, PTZSTATEINFO> m_ptzStates;
    mutable QMutex m_talkMutex;
    QHash<int, TALKAUDIOCAPS> m_talkAudioCaps;
    mutable QMutex m_channelNameMutex;
    QHash<int, VG_CHANNELNAME_CFG> m_channelNames;
    // Written and read on the message pump; the mutex keeps other readers safe.
    mutable QMutex m_screenDivMutex;
    QHash<int, int> m_screenDiv;
};
