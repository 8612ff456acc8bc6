#pragma once

#include "CAlarmLinkDevice.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <string>

// The alarm linkage of every source, kept in alarmlink.xml. Sources are keyed
// "<device id>:<channel>:<channel type>" in decimal and ordered by the bytes of that key, so
// the records of device 10 come before those of device 2, in walks and in the file.
//
// The model has no lock of its own: the central store keeps one next to it, which threads other
// than the GUI thread hold while they read the model and the GUI thread holds while it writes.
class CAlarmLinkManager
{
public:
    static constexpr int kNoPath = -101;
    static constexpr int kFileError = -102;
    static constexpr int kNoRoot = -201;
    static constexpr int kMissingAttribute = -401;

    CAlarmLinkManager() = default;
    CAlarmLinkManager(const CAlarmLinkManager&) = delete;
    CAlarmLinkManager& operator=(const CAlarmLinkManager&) = delete;

    CAlarmLinkDevice* GetAlarmDevice(int devId, int channel, int channelType) const;
    bool HasAlarmDevice(int devId, int channel, int channelType) const;
    // A new empty record stored under its key, replacing any record there.
    CAlarmLinkDevice* AddAlarmDevice(int devId, int channel, int channelType);
    // Stores the record under the key of its own fields, replacing any record there.
    void SetAlarmDevice(std::unique_ptr<CAlarmLinkDevice> device);
    int DeleteAlarmDevice(int devId, int channel, int channelType);
    void ClearDevices();

    // Walk in key order through the model's one walk position; null at the end.
    CAlarmLinkDevice* GetFirstDevice();
    CAlarmLinkDevice* GetNextDevice();

    // Replaces every record by a clone of the other's; -1 for null.
    int CopyFrom(const CAlarmLinkManager* other);
    std::unique_ptr<CAlarmLinkManager> Clone() const;
    // The highest device id of any source or link; 0 when none is above 0.
    int HighestDeviceId() const;

    // Reads alarmlink.xml (path in UTF-8, may be null): 0; kNoPath; kFileError when the file
    // cannot be read or parsed (model unchanged); kNoRoot (model empty); kMissingAttribute
    // (what was read before the missing attribute stays).
    int Load(const char* path);
    // Writes the whole model: 0; kNoPath; kFileError when the file cannot be written.
    int Save(const char* path) const;

private:
    using DeviceMap = std::map<std::string, std::unique_ptr<CAlarmLinkDevice>>;

    static std::string MakeKey(int devId, int channel, int channelType);
    CAlarmLinkDevice* Store(std::unique_ptr<CAlarmLinkDevice> device);
    CAlarmLinkDevice* WalkTo(DeviceMap::const_iterator position);

    DeviceMap m_devices;
    // Key of the record the walk handed out last; empty when no walk is running.
    std::optional<std::string> m_cursorKey;
    // A broken file that could not be moved aside: saving must not write over it.
    QString m_keptBrokenFile;
};
