/*
 * Reads the simulator's JSON configuration into a SimConfig and checks it. Load fetches the file's
 * bytes and Parse does the rest: it resets the target, reads the control port and the optional
 * sections, then the device list. A device goes through ReadDevice, which calls ReadDeviceExtras
 * for the settings that need more than a single field. Reading stops at the first error, and
 * messages from inside a section or device get a prefix telling where they arose. After a false
 * result from Parse the target may be half filled and is not meant to be used.
 */
#include "SimConfig.h"

#include "JsonFields.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

constexpr int kMaxPort = 65535;
constexpr int kMaxAlarmPorts = 255; // 255 is what a device that reports none answers
constexpr int kMaxClass = 15;
// Ten years of 365 days are 315,360,000 seconds, which still fits a 32-bit int; the same span in
// milliseconds does not, so SimDevice widens the value before converting it.
constexpr int kMaxClockOffset_s = 10 * 365 * 24 * 3600;

using JsonFields::ReadBool;
using JsonFields::ReadInt;
using JsonFields::ReadSize;
using JsonFields::ReadText;

// Replaces just the date and keeps the time of day already in build_time. With the default of
// 12:00, "2016-12-21" gives noon on that day.
bool ReadBuildTime(const QJsonObject& object, QDateTime* build_time, QString* error)
{
    QString text;
    if (!ReadText(object, "build_date", &text, error))
        return false;
    // Without a date the preset build time stays, which is not an error.
    if (text.isEmpty())
        return true;
    // The date must exist as well as have the right form: "2017-02-30" is refused.
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) {
        *error = QStringLiteral("\"build_date\" must be a date such as \"2016-12-21\"");
        return false;
    }
    *build_time = QDateTime(date, build_time->time());
    return true;
}

bool ReadDeviceExtras(const QJsonObject& object, SimDeviceConfig* device, QString* error)
{
    if (!ReadBuildTime(object, &device->build_time, error) ||
        !ReadInt(object, "clock_offset_s", -kMaxClockOffset_s, kMaxClockOffset_s, &device->clock_offset_s, error) ||
        !ReadText(object, "server_firmware", &device->server_firmware, error) ||
        !ReadBool(object, "lan_search", &device->lan_search, error))
        return false;
    // The presence of the key is what switches recordings on, so an empty object counts too and
    // leaves the details to SimRecordingPlan.
    if (object.contains(QLatin1String("recordings"))) {
        device->has_recordings = true;
        if (!SimRecordingPlan::Parse(object.value(QLatin1String("recordings")).toObject(), &device->recordings, error))
            return false;
    }
    // Items may be written as numbers or texts. Both 19 and "19" become the text "19", the same
    // form SimConfigPreset gives its item names.
    for (const QJsonValue& value : object.value(QLatin1String("read_only_items")).toArray())
        device->read_only_items.append(value.isDouble() ? QString::number(value.toInt()) : value.toString());
    for (const QJsonValue& value : object.value(QLatin1String("config_items")).toArray()) {
        SimConfigPreset preset;
        if (!SimConfigPreset::Parse(value.toObject(), &preset, error))
            return false;
        device->presets.append(preset);
    }
    return true;
}

// Reads the fields in one chain that stops at the first failure, so the error text belongs to the
// field that caused it. The checks after the chain cover what a range for a single field cannot
// express.
bool ReadDevice(const QJsonObject& object, SimDeviceConfig* device, QString* error)
{
    if (!ReadInt(object, "id", 1, 9999, &device->id, error) || !ReadText(object, "name", &device->name, error) ||
        !ReadInt(object, "port", 0, kMaxPort, &device->port, error) ||
        !JsonFields::ReadLoopbackAddress(object, "address", &device->address, error) ||
        !ReadText(object, "user", &device->user, error) || !ReadText(object, "password", &device->password, error) ||
        !ReadInt(object, "class", 0, kMaxClass, &device->device_class, error) ||
        !ReadInt(object, "analog_channels", 0, SimConfig::kMaxChannels, &device->analog_channels, error) ||
        !ReadInt(object, "digital_channels", 0, SimConfig::kMaxChannels, &device->digital_channels, error) ||
        !ReadInt(object, "alarm_inputs", 0, kMaxAlarmPorts, &device->alarm_inputs, error) ||
        !ReadInt(object, "alarm_outputs", 0, kMaxAlarmPorts, &device->alarm_outputs, error) ||
        !ReadInt(object, "talk_channels", 0, SimConfig::kMaxChannels, &device->talk_channels, error) ||
        !ReadText(object, "model", &device->model, error) || !ReadText(object, "firmware", &device->firmware, error) ||
        !ReadText(object, "p2p_id", &device->p2p_id, error) ||
        !ReadBool(object, "p2p_enabled", &device->p2p_enabled, error) ||
        !ReadSize(object, "main_stream", &device->main_stream, error) ||
        !ReadSize(object, "sub_stream", &device->sub_stream, error) ||
        !ReadBool(object, "audio", &device->audio, error) || !ReadBool(object, "h265", &device->h265, error) ||
        !ReadBool(object, "talk_echo", &device->talk_echo, error) || !ReadDeviceExtras(object, device, error))
        return false;
    // The range check applies to a value that is there; an absent id would otherwise leave the
    // device with the default 0.
    if (!object.contains(QLatin1String("id"))) {
        *error = QStringLiteral("\"id\" is missing");
        return false;
    }
    // Each count may reach 64 alone, but the sum may not exceed it. Asking for 64 digital channels
    // while analog_channels keeps its default of 4 makes 68 and is refused, so such a device must
    // set the analog count to 0.
    if (device->Channels() > SimConfig::kMaxChannels) {
        *error = QStringLiteral("at most %1 channels").arg(SimConfig::kMaxChannels);
        return false;
    }
    // The device-information record keeps 63 characters of model text.
    if (device->model.toUtf8().size() > 63) {
        *error = QStringLiteral("\"model\" holds at most 63 bytes");
        return false;
    }
    // Device 7 without a name becomes "Device 7".
    if (device->name.isEmpty())
        device->name = QStringLiteral("Device %1").arg(device->id);
    return true;
}

} // namespace

// When the file cannot be opened, the target config is left as it was, since the reset happens in
// Parse.
bool SimConfig::Load(const QString& path, SimConfig* config, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    return Parse(file.readAll(), config, error);
}

bool SimConfig::Parse(const QByteArray& json, SimConfig* config, QString* error)
{
    QJsonParseError parse_error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parse_error);
    // Text that fails to parse gives a null document, so this one test refuses both broken JSON
    // and valid JSON whose top level is, for example, an array.
    if (!document.isObject()) {
        *error = QStringLiteral("not a JSON object: %1").arg(parse_error.errorString());
        return false;
    }
    // The target is reset to its defaults next, so nothing from an earlier load survives, even
    // when a later check fails.
    const QJsonObject root = document.object();
    *config = SimConfig();
    if (!ReadInt(root, "control_port", 0, kMaxPort, &config->control_port, error))
        return false;
    // An empty "directory" object is enough to enable the directory; its port then keeps the
    // default 0.
    if (root.contains(QLatin1String("directory"))) {
        const QJsonObject directory = root.value(QLatin1String("directory")).toObject();
        config->has_directory = true;
        // The section writes to an error string of its own so that the section's name can be put
        // in front of it.
        QString directory_error;
        if (!ReadInt(directory, "port", 0, kMaxPort, &config->directory_port, &directory_error) ||
            !ReadText(directory, "user", &config->directory_user, &directory_error) ||
            !ReadText(directory, "password", &config->directory_password, &directory_error)) {
            *error = QStringLiteral("directory: %1").arg(directory_error);
            return false;
        }
    }
    if (root.contains(QLatin1String("lan_search"))) {
        config->has_lan_search = true;
        QString lan_error;
        if (!ReadInt(root.value(QLatin1String("lan_search")).toObject(), "port", 0, kMaxPort, &config->lan_search_port,
                     &lan_error)) {
            *error = QStringLiteral("lan_search: %1").arg(lan_error);
            return false;
        }
    }
    if (root.contains(QLatin1String("cloud"))) {
        config->has_cloud = true;
        QString cloud_error;
        if (!SimCloudConfig::Parse(root.value(QLatin1String("cloud")).toObject(), &config->cloud, &cloud_error)) {
            *error = QStringLiteral("cloud: %1").arg(cloud_error);
            return false;
        }
    }
    const QJsonArray devices = root.value(QLatin1String("devices")).toArray();
    QSet<int> ids;
    for (int index = 0; index < devices.size(); ++index) {
        SimDeviceConfig device;
        QString device_error;
        // The object test comes first, so ReadDevice is not called for other values and
        // device_error stays empty, which selects the "not an object" text. Positions in messages
        // count from 1.
        if (!devices[index].isObject() || !ReadDevice(devices[index].toObject(), &device, &device_error)) {
            *error = QStringLiteral("device %1: %2")
                         .arg(index + 1)
                         .arg(device_error.isEmpty() ? QStringLiteral("not an object") : device_error);
            return false;
        }
        // Clips are matched to a device by its id in SimDevice, so two devices sharing one would
        // react to each other's clips.
        if (ids.contains(device.id)) {
            *error = QStringLiteral("device %1: id %2 is used twice").arg(index + 1).arg(device.id);
            return false;
        }
        ids.insert(device.id);
        config->devices.append(device);
    }
    // A missing "devices" key reads as an empty array and ends here as well.
    if (config->devices.isEmpty()) {
        *error = QStringLiteral("no devices");
        return false;
    }
    return true;
}
