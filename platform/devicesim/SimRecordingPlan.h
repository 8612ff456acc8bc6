#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>

// One recording a channel holds beyond the regular ones, e.g. one that runs past midnight.
struct SimRecordingSpan
{
    int channel = 0;
    QDateTime start; // local time
    int length_s = 0;
    int type = 3;
};

// A device's synthetic day of recordings: on every listed channel `count` recordings of
// `length_s` seconds, one every `period_s` from `first` on `day`, their record types cycling
// through `types` (1 alarm input, 2 motion, 3 timed ...), plus the extra recordings. Types 10-15
// are pictures; with `pictures` every regular recording also has a picture (its type + 10) at
// its start.
struct SimRecordingPlan
{
    QDate day; // local date; invalid: the day the simulator started
    QTime first{0, 0};
    int count = 0;
    int length_s = 20;
    int period_s = 600;
    QList<int> types{3, 2, 1};
    QList<int> channels; // empty: every channel of the device
    QList<SimRecordingSpan> extra;
    bool pictures = false;

    // The "recordings" object of a device: {"day": "2024-03-05", "first": "00:00:00", "count",
    // "length_s", "period_s", "types": [..], "channels": [..], "extra": [{"channel", "start":
    // "2024-03-05 23:50:00", "length_s", "type"}], "pictures": false}.
    static bool Parse(const QJsonObject& object, SimRecordingPlan* plan, QString* error);
};
