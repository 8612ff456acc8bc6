/*
 * Turns the "cloud" object of the simulator's configuration into a SimCloudConfig. Parse reads the
 * service's own settings first, then hands each entry of "accounts" to ReadAccount, which hands
 * each of its "devices" to ReadDevice. The first problem ends the whole parse with false and a
 * message in the error string. Results are appended as they are read, so the caller must pass a
 * fresh object and discard it after a failure.
 */
#include "SimCloudConfig.h"

#include "JsonFields.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace {

constexpr int kMaxPort = 65535;
constexpr int kMaxGenerated = 10000;

bool ReadDevice(const QJsonObject& object, SimCloudDevice* device, QString* error)
{
    if (!JsonFields::ReadText(object, "name", &device->name, error) ||
        !JsonFields::ReadText(object, "id", &device->id, error) ||
        !JsonFields::ReadText(object, "address", &device->address, error) ||
        !JsonFields::ReadText(object, "user", &device->user, error) ||
        !JsonFields::ReadText(object, "password", &device->password, error) ||
        !JsonFields::ReadText(object, "group", &device->group, error) ||
        !JsonFields::ReadBool(object, "online", &device->online, error))
        return false;
    // Both sides are equal when the two texts are both empty or both filled, so this refuses a
    // device with neither as well as one with both.
    if (device->id.isEmpty() == device->address.isEmpty()) {
        *error = QStringLiteral("a cloud device has either \"id\" or \"address\"");
        return false;
    }
    return true;
}

bool ReadAccount(const QJsonObject& object, SimCloudAccount* account, QString* error)
{
    int generated = 0;
    if (!JsonFields::ReadText(object, "account", &account->account, error) ||
        !JsonFields::ReadText(object, "password", &account->password, error) ||
        !JsonFields::ReadInt(object, "generated_devices", 0, kMaxGenerated, &generated, error))
        return false;
    // The name also starts the generated ids below, where an empty one would give ids such as
    // "-0001".
    if (account->account.isEmpty() || account->account == QLatin1String("0")) {
        *error = QStringLiteral("an account needs a name other than \"0\"");
        return false;
    }
    for (const QJsonValue& value : object.value(QLatin1String("devices")).toArray()) {
        SimCloudDevice device;
        // An entry that is not an object turns into an empty one and is refused for having neither
        // id nor address.
        if (!ReadDevice(value.toObject(), &device, error))
            return false;
        account->devices.append(device);
    }
    // Generated devices follow the listed ones and count from 1. For account "shop", number 7
    // becomes "Cloud camera 007" with id "shop-0007"; the widths are minimums, so 10000 is written
    // in full.
    for (int index = 1; index <= generated; ++index) {
        SimCloudDevice device;
        device.name = QStringLiteral("Cloud camera %1").arg(index, 3, 10, QLatin1Char('0'));
        device.id = QStringLiteral("%1-%2").arg(account->account).arg(index, 4, 10, QLatin1Char('0'));
        account->devices.append(device);
    }
    return true;
}

} // namespace

bool SimCloudConfig::Parse(const QJsonObject& object, SimCloudConfig* cloud, QString* error)
{
    if (!JsonFields::ReadLoopbackAddress(object, "address", &cloud->address, error) ||
        !JsonFields::ReadInt(object, "port", 0, kMaxPort, &cloud->port, error) ||
        !JsonFields::ReadText(object, "client_id", &cloud->client_id, error) ||
        !JsonFields::ReadText(object, "client_key", &cloud->client_key, error))
        return false;
    // The forms the maker's cloud registers clients with.
    static const QRegularExpression id_form(QStringLiteral("^[0-9]{10}$"));
    static const QRegularExpression key_form(QStringLiteral("^[0-9a-f]{16}$"));
    // An empty text fits neither form, so both values are required once a cloud is configured.
    if (!id_form.match(cloud->client_id).hasMatch() || !key_form.match(cloud->client_key).hasMatch()) {
        *error = QStringLiteral("\"client_id\" must be 10 digits and \"client_key\" 16 lower-case hexadecimal digits");
        return false;
    }
    for (const QJsonValue& value : object.value(QLatin1String("accounts")).toArray()) {
        SimCloudAccount account;
        if (!ReadAccount(value.toObject(), &account, error))
            return false;
        cloud->accounts.append(account);
    }
    return true;
}
