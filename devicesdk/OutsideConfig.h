#pragma once

#include <QByteArray>
#include <QString>

// The device library's configuration access for one login, with records as byte arrays of the
// outside layouts.
class OutsideConfig
{
public:
    explicit OutsideConfig(int login)
        : m_login(login)
    {
    }

    int Login() const { return m_login; }
    // Reads `bytes` bytes of an outside item (ordinal 10); false unless the library answered
    // above 0. The record keeps its size whatever the device sent.
    bool Read(int command, int channel, int bytes, int timeout_ms, QByteArray* record) const;
    // Writes the record (ordinal 11); true when the library answered above 0.
    bool Write(int command, int channel, const QByteArray& record, int timeout_ms) const;
    // Saves the device's configuration (ordinal 36).
    void Save(int flag, int timeout_ms) const;

    // The device information (item 17, channel 0).
    bool DeviceInfo(QByteArray* info) const;
    // The build date as eight digits, "%04d%02d%02d"; empty when the device information cannot
    // be read.
    QString BuildDate() const;
    static QString BuildDateOf(QByteArray info);

    static constexpr int kDeviceInfoBytes = 408;
    static constexpr int kFirmwareOffset = 0;
    static constexpr int kBuildTimeOffset = 192;
    static constexpr int kSaveWait_ms = 5000;

private:
    int m_login = 0;
};
