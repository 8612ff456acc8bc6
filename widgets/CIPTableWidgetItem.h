#pragma once

#include <QTableWidgetItem>

// A table item that sorts IPv4 addresses by value; texts that are no address sort first.
class CIPTableWidgetItem : public QTableWidgetItem
{
public:
    explicit CIPTableWidgetItem(const QString& text);

    bool operator<(const QTableWidgetItem& other) const override;

    // The address as an unsigned 32-bit value, or -1 for a text that is no address: a
    // character other than digits and dots, more than four parts, a part of more than three
    // digits or above 255. Missing parts count as 0 ("10.1" is 10.1.0.0, "" is 0.0.0.0).
    static qint64 SortKey(const QString& text);
};
