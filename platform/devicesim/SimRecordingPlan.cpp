/*
 * Reads a device's recording plan from JSON and checks it before recordings are made from it.
 * Parse reads the simple fields first, then converts the date and time texts, checks the rules
 * that link fields, and finally reads the extra recordings one by one. The first failure stops it
 * with an error text. Fields are written to the plan as they are read, so after a failure the plan
 * may be partly filled and should not be used.
 */
#include "SimRecordingPlan.h"

#include "JsonFields.h"

#include <QJsonArray>

namespace {

constexpr int kMaxRecordings = 10000;
constexpr int kDay_s = 24 * 3600;
constexpr int kMaxType = 15;
// Channels count from 0, so this allows 64 of them.
constexpr int kMaxChannel = 63;

// A missing key succeeds and leaves the caller's default in place. Numbers are gathered in a local
// list first, so a bad entry does not leave the target half replaced.
bool ReadIntList(const QJsonObject& object, const char* key, int minimum, int maximum, QList<int>* values,
                 QString* error)
{
    if (!object.contains(QLatin1String(key)))
        return true;
    const QJsonArray array = object.value(QLatin1String(key)).toArray();
    QList<int> read;
    for (const QJsonValue& value : array) {
        // toInt gives 0 for a number that is not whole, so 2.5 compares unequal to 0 and is
        // refused. The range test comes after that.
        if (!value.isDouble() || value.toDouble() != value.toInt() || value.toInt() < minimum ||
            value.toInt() > maximum) {
            *error = QStringLiteral("\"%1\" must list whole numbers from %2 to %3")
                         .arg(QLatin1String(key))
                         .arg(minimum)
                         .arg(maximum);
            return false;
        }
        read.append(value.toInt());
    }
    *values = read;
    return true;
}

bool ReadExtra(const QJsonObject& object, SimRecordingSpan* span, QString* error)
{
    QString start;
    if (!JsonFields::ReadInt(object, "channel", 0, kMaxChannel, &span->channel, error) ||
        !JsonFields::ReadText(object, "start", &start, error) ||
        !JsonFields::ReadInt(object, "length_s", 1, kDay_s, &span->length_s, error) ||
        !JsonFields::ReadInt(object, "type", 1, kMaxType, &span->type, error))
        return false;
    // A text in another format, or none, gives an invalid time and is refused below. The length is
    // tested as well because a new span starts with 0, which is no usable length.
    span->start = QDateTime::fromString(start, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!span->start.isValid() || span->length_s <= 0) {
        *error = QStringLiteral("an extra recording needs \"start\" as \"yyyy-MM-dd HH:mm:ss\" and \"length_s\"");
        return false;
    }
    return true;
}

} // namespace

bool SimRecordingPlan::Parse(const QJsonObject& object, SimRecordingPlan* plan, QString* error)
{
    QString day;
    QString first;
    if (!JsonFields::ReadText(object, "day", &day, error) || !JsonFields::ReadText(object, "first", &first, error) ||
        !JsonFields::ReadInt(object, "count", 0, kMaxRecordings, &plan->count, error) ||
        !JsonFields::ReadInt(object, "length_s", 1, kDay_s, &plan->length_s, error) ||
        !JsonFields::ReadInt(object, "period_s", 1, kDay_s, &plan->period_s, error) ||
        !ReadIntList(object, "types", 1, kMaxType, &plan->types, error) ||
        !ReadIntList(object, "channels", 0, kMaxChannel, &plan->channels, error) ||
        !JsonFields::ReadBool(object, "pictures", &plan->pictures, error))
        return false;
    // Without a day the date in the plan stays as it was. If that is invalid, SimRecordings takes
    // the current date.
    if (!day.isEmpty()) {
        plan->day = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
        if (!plan->day.isValid()) {
            *error = QStringLiteral("\"day\" must be a date such as \"2024-03-05\"");
            return false;
        }
    }
    if (!first.isEmpty()) {
        plan->first = QTime::fromString(first, QStringLiteral("HH:mm:ss"));
        if (!plan->first.isValid()) {
            *error = QStringLiteral("\"first\" must be a time such as \"08:00:00\"");
            return false;
        }
    }
    // SimRecordings picks a type by index modulo the size of this list, so an empty list would
    // divide by zero.
    if (plan->types.isEmpty()) {
        *error = QStringLiteral("\"types\" must not be empty");
        return false;
    }
    // Recordings of one channel follow each other: none starts before the previous one ended.
    if (plan->length_s > plan->period_s) {
        *error = QStringLiteral("\"length_s\" must not exceed \"period_s\"");
        return false;
    }
    // A missing "extra" gives an empty array and the loop does nothing. An entry that is not an
    // object reads as an empty object, which ReadExtra refuses for want of a start.
    const QJsonArray extra = object.value(QLatin1String("extra")).toArray();
    for (const QJsonValue& value : extra) {
        SimRecordingSpan span;
        if (!ReadExtra(value.toObject(), &span, error))
            return false;
        plan->extra.append(span);
    }
    return true;
}
