/*
 * Reads single keys of a JSON object and checks their type and range. A value is written only
 * after its checks pass, so a caller can put the default there first and still has it after a
 * refusal. The size and address readers take their text through ReadText and then check what it
 * says.
 */
#include "JsonFields.h"

#include <QHostAddress>
#include <QJsonValue>
#include <QStringList>

namespace {

constexpr int kMinPicture = 16;
constexpr int kMaxPicture = 1920;

} // namespace

namespace JsonFields {

bool ReadInt(const QJsonObject& object, const char* key, int minimum, int maximum, int* value, QString* error)
{
    const QJsonValue json = object.value(QLatin1String(key));
    // Only a missing key is undefined; an explicit null goes on to the type check and is refused.
    if (json.isUndefined())
        return true;
    // toInt gives 0 for a number that is not whole or does not fit an int, so 2.5 is compared with
    // 0 and refused.
    if (!json.isDouble() || json.toDouble() != json.toInt() || json.toInt() < minimum || json.toInt() > maximum) {
        *error = QStringLiteral("\"%1\" must be a whole number from %2 to %3")
                     .arg(QLatin1String(key))
                     .arg(minimum)
                     .arg(maximum);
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
    // There is no conversion: the number 1 and the text "true" are both refused.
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
    // Absence is tested here because ReadText also answers true for a missing key, and the empty
    // text would then fail as a size.
    if (!object.contains(QLatin1String(key)))
        return true;
    if (!ReadText(object, key, &text, error))
        return false;
    const QStringList parts = text.split(QLatin1Char('x'));
    bool width_ok = false;
    bool height_ok = false;
    // "704x576" gives two parts and both flags true. "704" or "704x576x2" leaves the flags false
    // and is refused below, as is the odd width in "705x576".
    const int width = parts.size() == 2 ? parts[0].toInt(&width_ok) : 0;
    const int height = parts.size() == 2 ? parts[1].toInt(&height_ok) : 0;
    if (!width_ok || !height_ok || width < kMinPicture || height < kMinPicture || width > kMaxPicture ||
        height > kMaxPicture || width % 2 || height % 2) {
        *error = QStringLiteral("\"%1\" must be an even size such as \"704x576\" within %2..%3")
                     .arg(QLatin1String(key))
                     .arg(kMinPicture)
                     .arg(kMaxPicture);
        return false;
    }
    *value = QSize(width, height);
    return true;
}

bool ReadLoopbackAddress(const QJsonObject& object, const char* key, QString* value, QString* error)
{
    // Starting from the current value means that a default is checked too when the key is absent.
    QString text = *value;
    if (!ReadText(object, key, &text, error))
        return false;
    const QHostAddress address(text);
    // The protocol test keeps out "::1", which is a loopback address but not IPv4.
    if (address.protocol() != QAbstractSocket::IPv4Protocol || !address.isLoopback()) {
        *error = QStringLiteral("\"%1\" must be an address in 127.0.0.0/8").arg(QLatin1String(key));
        return false;
    }
    *value = text;
    return true;
}

} // namespace JsonFields
