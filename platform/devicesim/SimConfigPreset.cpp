/*
 * Reads one entry of a device's "config_items" into a preset: the item's name, its channel, its
 * size and fill byte, and the values to place at byte offsets. Parse settles the size before it
 * calls ReadOffsets, because offsets are checked against it. SimConfigStore::ApplyPreset later
 * builds the bytes from the result.
 */
#include "SimConfigPreset.h"

#include "JsonFields.h"

namespace {

constexpr int kMaxItem_bytes = 4 * 1024 * 1024;

bool ReadOffsets(const QJsonObject& object, int size, QMap<int, int>* ints, QMap<int, QString>* texts, QString* error)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool ok = false;
        const int offset = it.key().toInt(&ok);
        // A number takes 4 bytes and a text its UTF-8 length plus one spare byte. "abc" at offset
        // 10 therefore needs an item of at least 14 bytes.
        const int width = it.value().isString() ? it.value().toString().toUtf8().size() + 1 : 4;
        if (!ok || offset < 0 || offset + width > size) {
            *error = QStringLiteral("offset \"%1\" does not lie inside the item").arg(it.key());
            return false;
        }
        // The caller passes one map and a null for the other, so a text under "ints" or a number
        // under "texts" falls through to the error.
        if (ints && it.value().isDouble())
            ints->insert(offset, it.value().toInt());
        else if (texts && it.value().isString())
            texts->insert(offset, it.value().toString());
        else {
            *error = QStringLiteral("offset \"%1\" holds the wrong kind of value").arg(it.key());
            return false;
        }
    }
    return true;
}

} // namespace

bool SimConfigPreset::Parse(const QJsonObject& object, SimConfigPreset* preset, QString* error)
{
    const QJsonValue item = object.value(QLatin1String("item"));
    preset->item = item.isDouble() ? QString::number(item.toInt()) : item.toString();
    if (preset->item.isEmpty()) {
        *error = QStringLiteral("a configuration item needs \"item\"");
        return false;
    }
    if (!JsonFields::ReadInt(object, "channel", -2, 63, &preset->channel, error) ||
        !JsonFields::ReadInt(object, "size", 1, kMaxItem_bytes, &preset->size, error) ||
        !JsonFields::ReadInt(object, "fill", 0, 255, &preset->fill, error))
        return false;
    if (preset->size <= 0) {
        *error = QStringLiteral("a configuration item needs \"size\"");
        return false;
    }
    return ReadOffsets(object.value(QLatin1String("ints")).toObject(), preset->size, &preset->ints, nullptr, error) &&
           ReadOffsets(object.value(QLatin1String("texts")).toObject(), preset->size, nullptr, &preset->texts, error);
}
