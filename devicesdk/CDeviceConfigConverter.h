#pragma once

#include "OutsideConfig.h"

#include <QByteArray>
#include <QMap>
#include <QMutex>

class CheckedRecord;
struct ConfigCopyCommand;

// Turns the client's configuration commands into reads and writes of the device library's
// outside items: copies, conversions between record layouts, layouts chosen by a device's build
// date or firmware. Each command knows the size of the client's record, and the client's buffer
// is written only within it.
class CDeviceConfigConverter
{
public:
    // Reads one item of a logged-in device into the caller's record. `extra` and `kind` are the
    // two extra values of the export.
    bool Get(int login, int command, int channel, int extra, void* buffer, int wait_ms, int kind, bool raw);
    bool Set(int login, int command, int channel, const void* buffer, int extra, bool raw);
    // Writes a network record to a device found on the LAN (ordinal 12, item 20, channel -1).
    int SetOverNet(void* buffer, int length);
    // The login ended: its cached firmware flag goes.
    void ForgetLogin(int login);

    // The firmware flag of a login: 1 when its firmware text is at least "V2.62.R07", 0 when
    // not, -1 while unknown; read once per login and kept.
    int FirmwareFlag(const OutsideConfig& device);

    static constexpr int kDefaultWait_ms = 2000;

private:
    bool GetCopy(const OutsideConfig& device, const ConfigCopyCommand& copy, int channel, void* buffer, int wait_ms);
    bool SetCopy(const OutsideConfig& device, const ConfigCopyCommand& copy, int channel, const void* buffer);
    bool GetSpecial(const OutsideConfig& device, int command, int channel, int extra, void* buffer, int wait_ms,
                    int kind);
    bool SetSpecial(const OutsideConfig& device, int command, int channel, const void* buffer, int extra);

    // Channel names, talk-audio capabilities, device text and disks, the two-step item 85.
    bool GetChannelNames(const OutsideConfig& device, int channel, void* buffer);
    bool GetDiskHours(const OutsideConfig& device, void* buffer);
    bool GetItem85(const OutsideConfig& device, int channel, void* buffer);
    bool SetItem85(const OutsideConfig& device, int channel, const void* buffer);
    // The per-channel item 19, whatever the firmware flag says.
    bool GetItem50(const OutsideConfig& device, int channel, void* buffer);
    bool SetItem50(const OutsideConfig& device, int channel, const void* buffer);
    // Items whose layout follows the build date: 121 and 128.
    bool GetDated(const OutsideConfig& device, int command, void* buffer);
    bool SetDated(const OutsideConfig& device, int command, const void* buffer);
    // Account entries whose leading 32-byte texts are converted from UTF-8.
    bool SetAccount(const OutsideConfig& device, int command, const void* buffer);

    // Device summary (31), channel title (42) and capabilities (110).
    bool GetSummary(const OutsideConfig& device, void* buffer);
    bool GetChannelTitle(const OutsideConfig& device, int channel, void* buffer, int wait_ms);
    bool SetChannelTitle(const OutsideConfig& device, int channel, const void* buffer);
    bool GetCapabilities(const OutsideConfig& device, int extra, void* buffer);

    // Network settings (41) and the network part of item 47.
    bool GetNetwork(const OutsideConfig& device, void* buffer, int wait_ms);
    bool SetNetwork(const OutsideConfig& device, int channel, const void* buffer, int extra);
    bool GetItem47(const OutsideConfig& device, void* buffer);
    bool SetItem47(const OutsideConfig& device, const void* buffer);

    // Digital-channel tours (49).
    bool GetTour(const OutsideConfig& device, int channel, void* buffer);
    bool SetTour(const OutsideConfig& device, int channel, const void* buffer);

    // Alarm kinds (61 and 62).
    bool GetAlarm(const OutsideConfig& device, int command, int channel, int kind, void* buffer);
    bool SetAlarm(const OutsideConfig& device, int command, int channel, int kind, const void* buffer);

    QMutex m_flagMutex;
    QMap<int, int> m_firmwareFlags;
};
