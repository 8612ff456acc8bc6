#include "SimConfig.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

constexpr int kMaxPort = 65535;
constexpr int kMaxAlarmPorts = 255;  // 255 is what a device that reports none answers
constexpr int kMinPicture = 16;
constexpr int kMaxPicture = 1920;

bool ReadInt(const QJsonObject& object, const char* key, int minimum, int maximum, int* value, QString* error)
{
    const QJsonValue json = object.value(QLatin1String(key));
    if (json.isUndefined())
        return true;
    if (!json.isDouble() || json.toDouble() != json.toInt() || json.toInt() < minimum || json.toInt() > maximum) {
        *error = QStringLiteral("\"%1\" must be a whole number from %2 to %3").arg(QLatin1String(key)).arg(minimum).arg(maximum);
        return false;
    }
    *value = json.toInt();
    return true;
}

bool ReadText(const QJsonObject& object, const char* key, QString* value, QString* error)
{
    const QJsonValue json = object.value(QLatin1String(key));
    if (json.isUndefined())
        return true;
    if (!json.isString()) {
        *error = QStringLiteral("\"%1\" must be a text").arg(QLatin1String(key));
        return false;
    }
    *value = json.toString();
    return true;
}

bool ReadBool(const QJsonObject& object, const char* key, bool* value, QString* error)
{
    const QJsonValue json = object.value(QLatin1String(key));
    if (json.isUndefined())
        return true;
    if (!json.isBool()) {
        *error = QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(key));
        return false;
    }
    *value = json.toBool();
    return true;
}

bool ReadSize(const QJsonObject& object, const char* key, QSize* value, QString* error)
{
    QString text;
    if (!object.contains(QLatin1String(key)))
        return true;
    if (!ReadText(object, key, &text, error))
        return false;
    const QStringList parts = text.split(QLatin1Char('x'));
    bool width_ok = false;
    bool height_ok = false;
    const int width = parts.size() == 2 ? parts[0].toInt(&width_ok) : 0;
    const int height = parts.size() == 2 ? parts[1].toInt(&height_ok) : 0;
    if (!width_ok || !height_ok || width < kMinPicture || height < kMinPicture || width > kMaxPicture
        || height > kMaxPicture || width % 2 || height % 2) {
        *error = QStringLiteral("\"%1\" must be an even size such as \"704x576\" within %2..%3")
                     .arg(QLatin1String(key)).arg(kMinPicture).arg(kMaxPicture);
        return false;
    }
    *value = QSize(width, height);
    return true;
}

bool ReadDevice(const QJsonObject& object, SimDeviceConfig* device, QString* error)
{
    if (!ReadInt(object, "id", 1, 9999, &device->id, error) || !ReadText(object, "name", &device->name, error)
        || !ReadInt(object, "port", 0, kMaxPort, &device->port, error) || !ReadText(object, "user", &device->user, error)
        || !ReadText(object, "password", &device->password, error)
        || !ReadInt(object, "class", 0, 3, &device->device_class, error)
        || !ReadInt(object, "analog_channels", 0, SimConfig::kMaxChannels, &device->analog_channels, error)
        || !ReadInt(object, "digital_channels", 0, SimConfig::kMaxChannels, &device->digital_channels, error)
        || !ReadInt(object, "alarm_inputs", 0, kMaxAlarmPorts, &device->alarm_inputs, error)
        || !ReadInt(object, "alarm_outputs", 0, kMaxAlarmPorts, &device->alarm_outputs, error)
        || !ReadInt(object, "talk_channels", 0, SimConfig::kMaxChannels, &device->talk_channels, error)
        || !ReadText(object, "model", &device->model, error) || !ReadText(object, "firmware", &device->firmware, error)
        || !ReadText(object, "p2p_id", &device->p2p_id, error)
        || !ReadBool(object, "p2p_enabled", &device->p2p_enabled, error)
        || !ReadSize(object, "main_stream", &device->main_stream, error)
        || !ReadSize(object, "sub_stream", &device->sub_stream, error) || !ReadBool(object, "audio", &device->audio, error)
        || !ReadBool(object, "talk_echo", &device->talk_echo, error))
        return false;
    if (!object.contains(QLatin1String("id"))) {
        *error = QStringLiteral("\"id\" is missing");
        return false;
    }
    if (device->Channels() > SimConfig::kMaxChannels) {
        *error = QStringLiteral("at most %1 channels").arg(SimConfig::kMaxChannels);
        return false;
    }
    // The device-information record keeps 63 characters of model text.
    if (device->model.toUtf8().size() > 63) {
        *error = QStringLiteral("\"model\" holds at most 63 bytes");
        return false;
    }
    if (device->name.isEmpty())
        device->name = QStringLiteral("Device %1").arg(device->id);
    return true;
}

} // namespace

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
    if (!document.isObject()) {
        *error = QStringLiteral("not a JSON object: %1").arg(parse_error.errorString());
        return false;
    }
    const QJsonObject root = document.object();
    *config = SimConfig();
    if (!ReadInt(root, "control_port", 0, kMaxPort, &config->control_port, error))
        return false;
    if (root.contains(QLatin1String("directory"))) {
        const QJsonObject directory = root.value(QLatin1String("directory")).toObject();
        config->has_directory = true;
        QString directory_error;
        if (!ReadInt(directory, "port", 0, kMaxPort, &config->directory_port, &directory_error)
            || !ReadText(directory, "user", &config->directory_user, &directory_error)
            || !ReadText(directory, "password", &config->directory_password, &directory_error)) {
            *error = QStringLiteral("directory: %1").arg(directory_error);
            return false;
        }
    }
    const QJsonArray devices = root.value(QLatin1String("devices")).toArray();
    QSet<int> ids;
    for (int index = 0; index < devices.size(); ++index) {
        SimDeviceConfig device;
        QString device_error;
        if (!devices[index].isObject() || !ReadDevice(devices[index].toObject(), &device, &device_error)) {
            *error = QStringLiteral("device %1: %2").arg(index + 1).arg(device_error.isEmpty() ? QStringLiteral("not an object") : device_error);
            return false;
        }
        if (ids.contains(device.id)) {
            *error = QStringLiteral("device %1: id %2 is used twice").arg(index + 1).arg(device.id);
            return false;
        }
        ids.insert(device.id);
        config->devices.append(device);
    }
    if (config->devices.isEmpty()) {
        *error = QStringLiteral("no devices");
        return false;
    }
    return true;
}
