#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>

// A configuration item a device starts with instead of its default: `size` bytes of `fill` (0)
// with the given ints and texts at their byte offsets. The item names an outside configuration command
// ("9"), or one of the special reads ("text", "disks", "large", "large:<extra>",
// "v2:<command>:<sub>").
struct SimConfigPreset
{
    QString item;
    int channel = -1;
    int size = 0;
    int fill = 0;
    QMap<int, int> ints;
    QMap<int, QString> texts;

    // {"item": "9" or 9, "channel": -1, "size": 252, "fill": 0, "ints": {"64": 1}, "texts": {"0": "..."}}
    static bool Parse(const QJsonObject& object, SimConfigPreset* preset, QString* error);
};
