// Configuration items, the device clock and the network record of a simulated device.

#include "NetSdkModule.h"
#include "SimDevice.h"
#include "SimDeviceRecords.h"

#include <cstring>

namespace {

// The largest item a client may ask for in one read.
constexpr int kMaxItem_bytes = 1024 * 1024;
// Items are looked up by text, so these two numbers become decimal strings once and are compared
// as strings below. The clock is computed on each read, and the network record decides where the
// device listens.
const QString kTimeItem = QString::number(NETSDK_ITEM_DEVICE_TIME);
const QString kNetworkItem = QString::number(NETSDK_ITEM_NETWORK);

QString ItemOf(const SimFields& fields)
{
    return QString::fromStdString(fields.Text("item"));
}

} // namespace

// The network default takes m_port as it stands at this call, so the port must be settled first.
void SimDevice::SetupConfigDefaults()
{
    m_items.SetDefault(QString::number(NETSDK_ITEM_DEVICE_INFO), -1, SimDeviceRecords::DeviceInfo(m_config));
    m_items.SetDefault(kNetworkItem, -1, SimDeviceRecords::Network(m_config, m_port));
    m_items.SetDefault(QString::number(NETSDK_ITEM_CHANNEL_NAMES), -1, SimDeviceRecords::ChannelNames(m_config));
    // The text record has a fixed size and starts as zeros. The model goes in at byte 4 and is cut
    // to the record size less 5, which leaves at least one zero byte behind it as a terminator.
    QByteArray text(NETSDK_DEVICE_TEXT_BYTES, '\0');
    const QByteArray model = m_config.model.toUtf8().left(NETSDK_DEVICE_TEXT_BYTES - 5);
    std::memcpy(text.data() + 4, model.constData(), static_cast<size_t>(model.size()));
    m_items.SetDefault(QStringLiteral("text"), -1, text);
    // Presets need the defaults in place, so they are applied after them, in the order the
    // configuration lists them.
    for (const SimConfigPreset& preset : std::as_const(m_config.presets))
        m_items.ApplyPreset(preset);
}

QDateTime SimDevice::DeviceTime() const
{
    return QDateTime::currentDateTime().addMSecs(m_clock_offset_ms);
}

QByteArray SimDevice::NetworkRecord() const
{
    int whole = 0;
    return m_items.Current(kNetworkItem, -1, NETSDK_NET_RECORD_BYTES, &whole);
}

QByteArray SimDevice::ConfigItem(const QString& item, int channel) const
{
    int whole = 0;
    m_items.Current(item, channel, 0, &whole); // learns the item's size
    return m_items.Current(item, channel, whole, &whole);
}

// The checks of size, MAC, address and port all come before the first change, so a record refused
// by them leaves the device untouched.
bool SimDevice::TakeNetworkRecord(const QByteArray& record)
{
    if (record.size() != NETSDK_NET_RECORD_BYTES)
        return false;
    const QByteArray mac = record.mid(NETSDK_NET_MAC, 32);
    if (QString::fromUtf8(mac.left(mac.indexOf('\0'))) != SimDeviceRecords::MacText(m_config.id))
        return false;
    const auto* ip = reinterpret_cast<const unsigned char*>(record.constData() + NETSDK_NET_IP);
    const QString address = QStringLiteral("%1.%2.%3.%4").arg(ip[0]).arg(ip[1]).arg(ip[2]).arg(ip[3]);
    int32_t port = 0;
    // Copied rather than cast, because the field need not be aligned for an int32_t inside the
    // byte array.
    std::memcpy(&port, record.constData() + NETSDK_NET_PORT, sizeof(port));
    // Nothing of the simulator may leave the loopback network.
    if (ip[0] != 127 || port < 1 || port > 65535)
        return false;
    // A record that keeps the address and port skips this block, so changing its other fields does
    // not interrupt listening.
    if (address != m_address || port != m_port) {
        const QString oldAddress = m_address;
        const quint16 oldPort = m_port;
        const bool wasOnline = m_online;
        GoOffline();
        m_address = address;
        m_port = static_cast<quint16>(port);
        QString error;
        if (!Listen(&error)) {
            qWarning("device %d: %s", m_config.id, qPrintable(error));
            // The new address could not be opened: the old pair comes back, and the device listens
            // on it again only if it was online before.
            m_address = oldAddress;
            m_port = oldPort;
            if (wasOnline && !Listen(&error))
                qWarning("device %d: %s", m_config.id, qPrintable(error));
            return false;
        }
    }
    // Stored only once listening has worked, so a failed move leaves the previous record in place.
    m_items.Write(kNetworkItem, -1, record);
    return true;
}

void SimDevice::HandleConfigGet(SimConnection* connection, const SimMessage& message)
{
    const SimFields fields = SimFields::Parse(message.body);
    const QString item = ItemOf(fields);
    const int channel = static_cast<int>(fields.Number("channel", -1));
    const int length = static_cast<int>(fields.Number("length", -1));
    // A missing length reads as -1 and is refused. Zero is allowed: the client gets no bytes but
    // still learns the item's full size from the answer.
    if (item.isEmpty() || length < 0 || length > kMaxItem_bytes) {
        connection->Answer(message, NY_SIM_ERR_BAD_REQUEST);
        return;
    }
    int whole = 0;
    QByteArray bytes = m_items.Read(item, channel, length, &whole);
    if (item == kTimeItem) {
        const QByteArray now = SimDeviceRecords::LongTime(DeviceTime());
        // Padded with zeros or cut to exactly the length asked for, while `whole` keeps the uncut
        // size so the client can tell that its buffer was too short.
        bytes = now.leftJustified(length, '\0', true);
        whole = static_cast<int>(now.size());
    }
    connection->Answer(message, NY_SIM_OK, SimFields().SetData("data", bytes.toStdString()).Set("length", whole));
}

void SimDevice::HandleConfigSet(SimConnection* connection, const SimMessage& message)
{
    const SimFields fields = SimFields::Parse(message.body);
    const QString item = ItemOf(fields);
    const std::string data = fields.Data("data");
    if (item.isEmpty()) {
        connection->Answer(message, NY_SIM_ERR_BAD_REQUEST);
        return;
    }
    const QByteArray bytes(data.data(), static_cast<qsizetype>(data.size()));
    // The attempt is noted in the store before the error goes out; the item's value stays as it
    // was.
    if (m_config.read_only_items.contains(item)) {
        m_items.NoteRefused(item, static_cast<int>(fields.Number("channel", -1)), static_cast<int>(bytes.size()));
        connection->Answer(message, NY_SIM_ERR_BAD_REQUEST);
        return;
    }
    if (item == kTimeItem) {
        const QDateTime time = SimDeviceRecords::FromLongTime(bytes);
        if (!time.isValid()) {
            connection->Answer(message, NY_SIM_ERR_BAD_REQUEST);
            return;
        }
        // The inverse of DeviceTime: writing 12:05:00 when the computer says 12:00:00 stores
        // 300000 ms, and the device clock then runs five minutes ahead.
        m_clock_offset_ms = QDateTime::currentDateTime().msecsTo(time);
    }
    // A network record written here is only stored; TakeNetworkRecord is the path that also moves
    // the listening address.
    m_items.Write(item, static_cast<int>(fields.Number("channel", -1)), bytes);
    connection->Answer(message, NY_SIM_OK);
}
