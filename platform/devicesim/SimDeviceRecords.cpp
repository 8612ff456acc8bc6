/*
 * Packs a simulated device's configuration into the fixed binary layouts of the device library,
 * and reads its long time record back. A record starts as a zero-filled byte array of its full
 * size, and the Put helpers copy values to given offsets, so fields that are not written read as 0
 * and shorter texts end in a zero. The helpers do not check bounds: an offset plus the field size
 * must lie within the record. No state is kept between calls.
 */
#include "SimDeviceRecords.h"

#include "NetSdkModule.h"

#include <QHostAddress>

#include <cstring>

namespace {

constexpr int kTextBytes = 64;
constexpr int kNameSlots = 64;
constexpr int kNameSlotBytes = 64;

// Copies the value as four bytes in the machine's own byte order. memcpy is used because an offset
// into a byte array need not be aligned for an int.
void PutInt(QByteArray* record, int offset, int value)
{
    const int32_t word = value;
    std::memcpy(record->data() + offset, &word, sizeof(word));
}

void PutText(QByteArray* record, int offset, int size, const QString& text)
{
    // Keeps at least one byte of the field free. With a size of 64 at most 63 bytes of UTF-8 are
    // copied, and the terminating zero is the one the zero-filled record already holds.
    const QByteArray bytes = text.toUtf8().left(size - 1);
    std::memcpy(record->data() + offset, bytes.constData(), static_cast<size_t>(bytes.size()));
}

int IntAt(const QByteArray& record, int offset)
{
    int32_t word = 0;
    std::memcpy(&word, record.constData() + offset, sizeof(word));
    return word;
}

} // namespace

namespace SimDeviceRecords {

QByteArray DeviceInfo(const SimDeviceConfig& config)
{
    QByteArray info(NETSDK_DEVICE_INFO_BYTES, '\0');
    PutText(&info, NETSDK_INFO_FIRMWARE, kTextBytes, config.firmware);
    // The time is a nested binary record, not text, so its full size is copied, zero bytes
    // included.
    const QByteArray build = LongTime(config.build_time);
    std::memcpy(info.data() + NETSDK_INFO_BUILD_TIME, build.constData(), static_cast<size_t>(build.size()));
    PutText(&info, NETSDK_INFO_NAME, kTextBytes, config.name);
    PutInt(&info, NETSDK_INFO_ANALOG_CHANNELS, config.analog_channels);
    PutInt(&info, NETSDK_INFO_ALARM_INPUTS, config.alarm_inputs);
    PutInt(&info, NETSDK_INFO_ALARM_OUTPUTS, config.alarm_outputs);
    PutInt(&info, NETSDK_INFO_TALK_CHANNELS, config.talk_channels);
    PutInt(&info, NETSDK_INFO_CLASS, config.device_class);
    PutInt(&info, NETSDK_INFO_ANALOG_AGAIN, config.analog_channels);
    PutInt(&info, NETSDK_INFO_DIGITAL_CHANNELS, config.digital_channels);
    PutText(&info, NETSDK_INFO_MODEL, NETSDK_INFO_MODEL_BYTES, config.model);
    PutInt(&info, NETSDK_INFO_LOGIN_CLASS, config.device_class);
    return info;
}

QByteArray Network(const SimDeviceConfig& config, quint16 port)
{
    QByteArray record(NETSDK_NET_RECORD_BYTES, '\0');
    const quint32 address = QHostAddress(config.address).toIPv4Address();
    const unsigned char own[4] = {static_cast<unsigned char>(address >> 24), static_cast<unsigned char>(address >> 16),
                                  static_cast<unsigned char>(address >> 8), static_cast<unsigned char>(address)};
    const unsigned char loopback[4] = {127, 0, 0, 1};
    const unsigned char mask[4] = {255, 0, 0, 0};
    std::memcpy(record.data() + NETSDK_NET_IP, own, sizeof(own));
    std::memcpy(record.data() + NETSDK_NET_MASK, mask, sizeof(mask));
    std::memcpy(record.data() + NETSDK_NET_GATEWAY, loopback, sizeof(loopback));
    PutInt(&record, NETSDK_NET_PORT, port);
    PutText(&record, NETSDK_NET_MAC, 32, MacText(config.id));
    return record;
}

QByteArray ChannelNames(const SimDeviceConfig& config)
{
    QByteArray names(kNameSlots * kNameSlotBytes, '\0');
    // The slot limit keeps a device with more than 64 channels from writing past the record.
    // Channel 0 becomes "CH01" at offset 0 and channel 9 "CH10" at offset 576; slots without a
    // channel stay zero.
    for (int channel = 0; channel < config.Channels() && channel < kNameSlots; ++channel)
        PutText(&names, channel * kNameSlotBytes, kNameSlotBytes,
                QStringLiteral("CH%1").arg(channel + 1, 2, 10, QLatin1Char('0')));
    return names;
}

QByteArray LongTime(const QDateTime& time)
{
    // Zero-initialised so that fields not set below do not carry stray stack bytes into the
    // record.
    NetSdkLongTime record{};
    record.year = time.date().year();
    record.month = time.date().month();
    record.day = time.date().day();
    record.hour = time.time().hour();
    record.minute = time.time().minute();
    record.second = time.time().second();
    return QByteArray(reinterpret_cast<const char*>(&record), sizeof(record));
}

QDateTime FromLongTime(const QByteArray& record)
{
    // A shorter record would be read past its end; bytes beyond the structure are ignored.
    if (record.size() < static_cast<int>(sizeof(NetSdkLongTime)))
        return QDateTime();
    // The hour follows the day at offset 16, not 12: the four bytes between them are skipped. A
    // month of 0 or 13 makes the date, and with it the result, invalid.
    const QDate date(IntAt(record, 0), IntAt(record, 4), IntAt(record, 8));
    const QTime time(IntAt(record, 16), IntAt(record, 20), IntAt(record, 24));
    return QDateTime(date, time);
}

QString MacText(int device_id)
{
    // Just the low 16 bits of the id are used: 300 is 0x12c and ends in "01:2c". Ids that differ
    // by 65536 give the same text.
    return QStringLiteral("00:4e:59:00:%1:%2")
        .arg((device_id >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(device_id & 0xFF, 2, 16, QLatin1Char('0'));
}

} // namespace SimDeviceRecords
