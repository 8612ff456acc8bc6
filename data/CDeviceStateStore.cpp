/*
 * Keeps the run-time state of devices and channels in separate maps: some are keyed by device id,
 * others by a channel's text key. Each map has its own mutex, held only for one access, and values
 * are copied in and out, so callers on different threads never share a stored object. Reading an
 * unknown key gives a default or a failure result and adds nothing. PurgeDeviceState drops entries
 * of a device that is being deleted.
 */
#include "CDeviceStateStore.h"

#include "CInitLanguage.h"
#include "ChannelKey.h"
#include "DeviceStatus.h"
#include "FixedText.h"

#include <QMutexLocker>

#include <algorithm>

namespace {

// GetChannelName looks up stored names only for channels 0 to 63.
constexpr int kChannelNameCount = 64;
constexpr int kTalkAudioEntryCount = 68;

// Lock, copy out, unlock: false when the key is not stored.
template <typename Map, typename Key, typename Value>
bool CopyStored(QMutex& mutex, const Map& map, const Key& key, Value* out)
{
    // The lock covers both the lookup and the copy, so the caller never gets a half-written value.
    // When the key is missing, the output is left unchanged.
    QMutexLocker locker(&mutex);
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return false;
    *out = it.value();
    return true;
}

} // namespace

int CDeviceStateStore::GetDeviceStatus(int deviceId) const
{
    QMutexLocker locker(&m_statusMutex);
    // A device whose status was never set, or was removed, reads as 0.
    return m_deviceStatus.value(deviceId, 0);
}

void CDeviceStateStore::SetDeviceStatus(int deviceId, int status)
{
    QMutexLocker locker(&m_statusMutex);
    m_deviceStatus.insert(deviceId, status);
}

void CDeviceStateStore::RemoveDeviceStatus(int deviceId)
{
    QMutexLocker locker(&m_statusMutex);
    m_deviceStatus.remove(deviceId);
}

bool CDeviceStateStore::GetChannelState(const QString& key, CHANNELSTATEINFO* state) const
{
    return CopyStored(m_channelStateMutex, m_channelStates, key, state);
}

void CDeviceStateStore::SetChannelState(const QString& key, const CHANNELSTATEINFO& state)
{
    QMutexLocker locker(&m_channelStateMutex);
    m_channelStates.insert(key, state);
}

// Reads, changes and stores a state under one lock. A separate GetChannelState and SetChannelState
// could overwrite what another thread stored in between. The callback must not call this class's
// channel-state methods, because the mutex is not recursive and the thread would wait for itself.
bool CDeviceStateStore::ChangeChannelState(const QString& key, const ChannelStateChange& change)
{
    QMutexLocker locker(&m_channelStateMutex);
    const auto it = m_channelStates.constFind(key);
    // The callback works on a copy, or on a fresh state when the key is new, so returning false
    // leaves the map as it was.
    CHANNELSTATEINFO state = it == m_channelStates.constEnd() ? CHANNELSTATEINFO{} : it.value();
    if (!change(state))
        return false;
    m_channelStates.insert(key, state);
    return true;
}

void CDeviceStateStore::SetDeviceChannelStates(int deviceId, const CHANNELSTATEINFO& state)
{
    QMutexLocker locker(&m_channelStateMutex);
    // Only channels that already have a state are changed; no entries are created for the others.
    for (auto it = m_channelStates.begin(); it != m_channelStates.end(); ++it) {
        if (IsKeyOfDevice(it.key(), deviceId))
            it.value() = state;
    }
}

bool CDeviceStateStore::IsChannelRecording(const QString& key) const
{
    QMutexLocker locker(&m_recordingMutex);
    return m_recording.value(key, false);
}

void CDeviceStateStore::SetChannelRecording(const QString& key, bool recording)
{
    QMutexLocker locker(&m_recordingMutex);
    // A stopped channel stays in the map with false, so the walk below returns it too and the
    // caller must look at the recording value.
    m_recording.insert(key, recording);
}

int CDeviceStateStore::GetFirstRecordingChannel(bool& recording, QString& key)
{
    QMutexLocker locker(&m_recordingMutex);
    // The cursor remembers the place between calls while the lock is released. At the end both
    // outputs are left unchanged.
    const auto first = m_recordingCursor.First(m_recording);
    if (first == m_recording.constEnd())
        return -1;
    key = first.key();
    recording = first.value();
    return 0;
}

int CDeviceStateStore::GetNextRecordingChannel(bool& recording, QString& key)
{
    QMutexLocker locker(&m_recordingMutex);
    const auto next = m_recordingCursor.Next(m_recording);
    if (next == m_recording.constEnd())
        return -1;
    key = next.key();
    recording = next.value();
    return 0;
}

bool CDeviceStateStore::GetChannelFlag(const QString& key) const
{
    QMutexLocker locker(&m_instantMutex);
    // An unknown key reads from a default-constructed entry, which is not added to the map.
    return m_instantPlayback.value(key).bActive;
}

int CDeviceStateStore::GetChannelFlagValue(const QString& key) const
{
    QMutexLocker locker(&m_instantMutex);
    return m_instantPlayback.value(key).nWindow;
}

void CDeviceStateStore::SetChannelFlag(const QString& key, bool active, int windowNumber)
{
    QMutexLocker locker(&m_instantMutex);
    InstantPlayback& entry = m_instantPlayback[key];
    entry.bActive = active;
    // A window number of 0 keeps the stored one: after a call with true and 3, a call with false
    // and 0 clears the flag, while GetChannelFlagValue still returns 3.
    if (windowNumber != 0)
        entry.nWindow = windowNumber;
}

int CDeviceStateStore::GetPtzState(const QString& key, PTZSTATEINFO* state) const
{
    // Turns the helper's bool into the 0 or -1 that callers of this method get.
    return CopyStored(m_ptzMutex, m_ptzStates, key, state) ? 0 : -1;
}

int CDeviceStateStore::SetPtzState(const QString& key, const PTZSTATEINFO& state)
{
    QMutexLocker locker(&m_ptzMutex);
    m_ptzStates.insert(key, state);
    return 0;
}

int CDeviceStateStore::GetTalkAudioCaps(int deviceId, TALKAUDIOCAPS* caps) const
{
    return CopyStored(m_talkMutex, m_talkAudioCaps, deviceId, caps) ? 0 : -1;
}

int CDeviceStateStore::SetTalkAudioCaps(int deviceId, const TALKAUDIOCAPS& caps)
{
    QMutexLocker locker(&m_talkMutex);
    m_talkAudioCaps.insert(deviceId, caps);
    return 0;
}

// Looks for the entry with the wanted audio type and falls back to the first one: with types 1 and
// 2 stored, asking for 2 gives the second entry and asking for 9 gives the first. Without any
// entries the result is -1 and the output is unchanged.
int CDeviceStateStore::GetTalkAudioEntry(int deviceId, int audioType, TALKAUDIOENTRY* entry) const
{
    QMutexLocker locker(&m_talkMutex);
    const auto it = m_talkAudioCaps.constFind(deviceId);
    if (it == m_talkAudioCaps.constEnd())
        return -1;
    const TALKAUDIOCAPS& caps = it.value();
    // Keeps the search inside the array whatever count was stored: 100 becomes 68 and -1 becomes
    // 0.
    const int count = std::clamp(caps.nCount, 0, kTalkAudioEntryCount);
    if (count == 0)
        return -1;
    const auto begin = caps.entries;
    const auto end = caps.entries + count;
    const auto match =
        std::find_if(begin, end, [audioType](const TALKAUDIOENTRY& e) { return e.nAudioType == audioType; });
    *entry = match != end ? *match : caps.entries[0];
    return 0;
}

int CDeviceStateStore::GetChannelNameCfg(int deviceId, VG_CHANNELNAME_CFG* names) const
{
    return CopyStored(m_channelNameMutex, m_channelNames, deviceId, names) ? 0 : -1;
}

int CDeviceStateStore::SetChannelNameCfg(int deviceId, const VG_CHANNELNAME_CFG* names)
{
    QMutexLocker locker(&m_channelNameMutex);
    m_channelNames.insert(deviceId, *names);
    return 0;
}

// Channels count from 0, but the fallback name counts from 1, so channel 0 without a stored name
// gives the translated word followed by 1. A channel outside the table gets a fallback name as
// well.
QString CDeviceStateStore::GetChannelName(int deviceId, int channel) const
{
    QString name;
    if (channel >= 0 && channel < kChannelNameCount) {
        // The lock ends with this block, so the translation below runs without it.
        QMutexLocker locker(&m_channelNameMutex);
        const auto it = m_channelNames.constFind(deviceId);
        if (it != m_channelNames.constEnd())
            name = QString::fromUtf8(FixedText(it.value().channels[channel].szName));
    }
    if (name.isEmpty())
        name = QStringLiteral("%1%2").arg(TranslateKey(QStringLiteral("Channel"))).arg(channel + 1);
    return name;
}

int CDeviceStateStore::GetScreenDiv(int deviceId) const
{
    // The stored division stays but is reported only while the device is logged in.
    // GetDeviceStatus has released its mutex by the time the next one is taken, so the two are
    // never held together.
    if (GetDeviceStatus(deviceId) != DEVICE_LOGGED_IN)
        return 0;
    QMutexLocker locker(&m_screenDivMutex);
    return m_screenDiv.value(deviceId, 0);
}

void CDeviceStateStore::SetScreenDiv(int deviceId, int cells)
{
    QMutexLocker locker(&m_screenDivMutex);
    m_screenDiv.insert(deviceId, cells);
}

// Each mutex is released before the next is taken, except the last, which is held to the end, so
// no lock order arises between the collections.
void CDeviceStateStore::PurgeDeviceState(int deviceId)
{
    RemoveDeviceStatus(deviceId);
    {
        QMutexLocker locker(&m_talkMutex);
        m_talkAudioCaps.remove(deviceId);
    }
    {
        QMutexLocker locker(&m_channelNameMutex);
        m_channelNames.remove(deviceId);
    }
    QMutexLocker locker(&m_channelStateMutex);
    // Channel states are keyed by text, and a device can have many, so every key is tested for
    // belonging to the device instead of removing a single entry.
    m_channelStates.removeIf([deviceId](const std::pair<const QString&, CHANNELSTATEINFO&>& entry) {
        return IsKeyOfDevice(entry.first, deviceId);
    });
}
