/*
 * Moves configuration records between byte arrays and the device library for one login. Every read
 * goes through Read, on which DeviceInfo and then BuildDate rest.
 */
#include "OutsideConfig.h"

#include "CheckedRecord.h"
#include "NetSdkModule.h"

namespace {

constexpr int kDeviceInfoItem = 17;
constexpr int kDeviceInfoWait_ms = 2000;

} // namespace

bool OutsideConfig::Read(int command, int channel, int bytes, int timeout_ms, QByteArray* record) const
{
    *record = QByteArray(bytes > 0 ? bytes : 0, '\0');
    // The returned length is required by the call but not used. The record starts out zeroed, so
    // bytes the library does not write read as 0.
    int returned = 0;
    return NetSdk_Ord10(m_login, command, channel, record->data(), static_cast<int>(record->size()), &returned,
                        timeout_ms) > 0;
}

bool OutsideConfig::Write(int command, int channel, const QByteArray& record, int timeout_ms) const
{
    return NetSdk_Ord11(m_login, command, channel, record.constData(), static_cast<int>(record.size()), timeout_ms) > 0;
}

void OutsideConfig::Save(int flag, int timeout_ms) const
{
    NetSdk_Ord36(m_login, flag, timeout_ms);
}

bool OutsideConfig::DeviceInfo(QByteArray* info) const
{
    return Read(kDeviceInfoItem, 0, kDeviceInfoBytes, kDeviceInfoWait_ms, info);
}

QString OutsideConfig::BuildDate() const
{
    QByteArray info;
    return DeviceInfo(&info) ? BuildDateOf(info) : QString();
}

// Takes the array by value because CheckedRecord wants a pointer to a modifiable one. Year, month
// and day are read 4 bytes apart: 2023, 4 and 7 give "20230407".
QString OutsideConfig::BuildDateOf(QByteArray info)
{
    const CheckedRecord record(&info);
    return QString::asprintf("%04d%02d%02d", record.Int(kBuildTimeOffset), record.Int(kBuildTimeOffset + 4),
                             record.Int(kBuildTimeOffset + 8));
}
